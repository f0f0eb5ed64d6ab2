// One basketball shot in time: its steps, what it says, the score, and what a reset or a newer
// shot does to the steps still waiting.
#include "games/Games.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;

    /** Steps waiting to run, run by the test in the order they are due. */
    struct ManualSteps
    {
        // due is the delay handed to the scheduler, counted from the call and not from a clock.
        // Delays can be compared with each other as long as the steps are queued at the same
        // moment, as those of one shot are.
        struct Step
        {
            std::chrono::milliseconds due;
            std::function<void()> run;
        };
        std::vector<Step> waiting;

        Games::Scheduler scheduler()
        {
            // The lambda keeps a pointer to this object, so the ManualSteps must stay where it is
            // and outlive the model that holds the scheduler.
            return [this] (std::chrono::milliseconds delay, std::function<void()> step) {
                waiting.push_back ({delay, std::move (step)});
            };
        }

        std::vector<std::chrono::milliseconds> delays() const
        {
            // The delays come back in the order they were scheduled, unsorted, so comparing them
            // with a list also pins that order.
            std::vector<std::chrono::milliseconds> all;
            for (const auto& step : waiting)
                all.push_back (step.due);
            return all;
        }

        void runAll()
        {
            // The list is taken out before anything runs. A step that schedules another one then
            // adds to the fresh list and not to the vector being walked, and the new step waits
            // for the next runAll.
            auto steps = std::move (waiting);
            waiting.clear();
            // The sort is stable, so steps due at the same millisecond run in the order they were
            // scheduled.
            std::ranges::stable_sort (steps, {}, &Step::due);
            for (auto& step : steps)
                step.run();
        }
    };

    struct Shots : testing::Test
    {
        // The order of these members matters: the scheduler points into steps, and the observer
        // writes to said. Both are built before what uses them and destroyed after it.
        ManualSteps steps;
        Games games{GameDice (11), steps.scheduler()};
        std::vector<std::string> said;
        // Observing does not report the text already there: a test that shoots without clearing
        // said finds only the dribbling message in it.
        Observation listening = games.shotMessage.observe ([this] (const std::string& text) { said.push_back (text); });

        void aim (double angle, double power, double wind, double distance)
        {
            games.angle = angle;
            games.power = power;
            games.wind = wind;
            games.distance = distance;
        }

        // Rounds to the nearest millisecond, 0.87 to 870. The delays are compared exactly, and
        // cutting off the fraction could lose a millisecond when a product lands just under a
        // whole number.
        static std::chrono::milliseconds ms (double seconds)
        {
            return std::chrono::milliseconds (std::lround (seconds * 1000.0));
        }
    };

    TEST_F (Shots, WhatEachShotSaysAndWhen)
    {
        struct Case
        {
            ShotAim aim;
            std::vector<std::string> said;
            int scored;
            const char* why;
        };
        using namespace ShotMessages;
        const std::vector<Case> cases{
            {{56, 78, 0, 5.6}, {dribbling, inFlight, miss}, 0, "the first aim misses"},
            {{66, 94, 0, 5.6}, {dribbling, inFlight, basket}, 1, "a clean basket"},
            {{43, 97, 0, 5.6}, {dribbling, inFlight, basket}, 1, "through the rim before the board: no word of the board"},
            {{56, 92, 0, 5.6}, {dribbling, inFlight, offTheBoard, basket}, 1, "off the board and in"},
            {{45, 97, 0, 5.6}, {dribbling, inFlight, offTheBoard, miss}, 0, "off the board and out"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.why);
            // The reset comes before the aim, so whatever it sets cannot replace the case's own
            // values, and it brings the counters back to zero, which is why every case expects one
            // attempt. What it says is cleared before the shot.
            games.resetCourt();
            aim (c.aim.angle, c.aim.power, c.aim.wind, c.aim.distance);
            said.clear();

            games.shoot();
            ASSERT_TRUE (games.shot->has_value());
            EXPECT_EQ (games.attempts.get(), 1);

            // The steps: the release, the board if it is met, and the outcome after the landing.
            std::vector<std::chrono::milliseconds> due{ms (0.87)};
            // boardContact counts from the release, so the 0.87 s before the release is added. A
            // case without a contact must therefore have two steps, and one with a contact three.
            if (auto contact = c.aim.boardContact())
                due.push_back (ms (0.87 + *contact));
            due.push_back (ms (c.aim.landingTime() + 0.87 + 0.16));
            EXPECT_EQ (steps.delays(), due);

            steps.runAll();
            EXPECT_EQ (said, c.said);
            EXPECT_EQ (games.scored.get(), c.scored);
            EXPECT_FALSE (games.shot->has_value()) << "the shot is over";
            EXPECT_GT (std::abs (games.distance.get() - c.aim.distance), 0.85) << "a new position";
        }
    }

    TEST_F (Shots, ASecondShootWhileOneRunsDoesNothing)
    {
        games.shoot();
        const auto started = games.shot.get();
        // A second set of steps would show here as a longer queue, even if the shot and the score
        // looked the same.
        const auto waiting = steps.waiting.size();
        games.shoot();
        EXPECT_EQ (games.shot.get(), started);
        EXPECT_EQ (games.attempts.get(), 1);
        EXPECT_EQ (steps.waiting.size(), waiting);
        EXPECT_EQ (said, (std::vector<std::string>{ShotMessages::dribbling}));
    }

    TEST_F (Shots, AfterAResetTheCancelledShotsStepsDoNothing)
    {
        aim (56, 92, 0, 5.6); // a basket off the board: every kind of step is waiting
        games.shoot();
        ASSERT_EQ (steps.waiting.size(), 3u);
        // The queue has no way to withdraw a step, so all three still run below. Each has to find
        // out for itself that its shot is gone.
        games.resetCourt();
        const auto moved = games.distance.get();
        said.clear();

        steps.runAll();
        // said.front() is evaluated only when the expectation fails, which is when said has an
        // element.
        EXPECT_TRUE (said.empty()) << said.front();
        EXPECT_EQ (games.shotMessage.get(), ShotMessages::aim);
        EXPECT_EQ (games.scored.get(), 0);
        EXPECT_EQ (games.attempts.get(), 0);
        EXPECT_EQ (games.distance.get(), moved) << "no late move";
        EXPECT_FALSE (games.shot->has_value());
    }

    TEST_F (Shots, ANewerShotIsNotEndedByTheOldOnesSteps)
    {
        games.shoot();
        // The first shot's steps are set aside so that they can run alone, while the second shot's
        // stay queued.
        auto first = std::move (steps.waiting);
        steps.waiting.clear();
        games.resetCourt();
        games.shoot();
        said.clear();

        // A shot is running when these old steps arrive, so checking only that some shot exists
        // would let them through. They have to tell their own shot from the newer one.
        for (auto& step : first)
            step.run();
        EXPECT_TRUE (said.empty());
        EXPECT_TRUE (games.shot->has_value()) << "the newer shot still runs";
        EXPECT_EQ (games.attempts.get(), 1);
    }

    TEST_F (Shots, ScoreAfterSeveralShots)
    {
        // Two baskets, then misses: the board's case twice, then the first aim three times.
        for (int i = 0; i < 5; ++i)
        {
            // The aim is set anew for each shot because the end of a shot moves the player. runAll
            // must finish one shot before the next, as shoot does nothing while one runs.
            if (i < 2)
                aim (56, 92, 0, 5.6);
            else
                aim (56, 78, 0, 5.6);
            games.shoot();
            steps.runAll();
        }
        EXPECT_EQ (games.scored.get(), 2);
        EXPECT_EQ (games.attempts.get(), 5);
        EXPECT_EQ (games.shotMessage.get(), ShotMessages::miss);
    }

    TEST_F (Shots, NewPositionsOverManyShots)
    {
        const auto distances = Court::distances();
        // Seventeen positions from 3.4 to 6.6 leave sixteen gaps, 0.2 each when they are even. The
        // ends are compared exactly, so a rounding error built up by repeated adding would show at
        // 6.6.
        ASSERT_EQ (distances.size(), 17u);
        EXPECT_EQ (distances.front(), 3.4);
        EXPECT_EQ (distances.back(), 6.6) << "exactly";

        // The aims have dice of their own and take no draws from the game's. They cover angles
        // from 25 to 75 and powers from 45 to 100.
        GameDice aims (5);
        // calmest starts above the strongest wind allowed, 1.1, so the first wind replaces it.
        double calmest = 2.0, strongestLeft = 0.0, strongestRight = 0.0;
        int noClearPosition = 0;
        for (int i = 0; i < 3000; ++i)
        {
            games.angle = 25 + aims.below (51);
            games.power = 45 + aims.below (56);
            const auto before = games.distance.get();
            games.nextPosition();

            const auto now = games.distance.get();
            EXPECT_NE (std::ranges::find (distances, now), distances.end()) << now;
            EXPECT_GT (std::abs (now - before), 0.85);
            EXPECT_GE (games.wind.get(), -1.1);
            EXPECT_LE (games.wind.get(), 1.1);
            // The current aim, in the new wind, comes down well away from the new hoop; when every
            // position far enough from the old one is near where it comes down, the first of them
            // (the closest to the hoop) is taken.
            const auto crossing = games.aim().rimCrossing();
            std::vector<double> far;
            std::ranges::copy_if (distances, std::back_inserter (far), [&] (double d) { return std::abs (d - before) > 0.85; });
            // An example with even gaps of 0.2: from 4.2 only 5.2 to 6.6 are more than 0.85 away.
            // A crossing at 5.9 is within 0.7 of all of them, so none is clear and 5.2 is taken. A
            // flight that never reaches the rim's height has its crossing at -10, far from every
            // position, and goes to the other branch.
            if (std::ranges::all_of (far, [&] (double d) { return std::abs (d - crossing) <= 0.75; }))
            {
                EXPECT_EQ (now, far.front());
                ++noClearPosition;
            }
            else
            {
                EXPECT_GT (std::abs (now - crossing), 0.75) << "angle " << games.angle.get() << ", power " << games.power.get();
            }

            calmest = std::min (calmest, std::abs (games.wind.get()));
            strongestLeft = std::min (strongestLeft, games.wind.get());
            strongestRight = std::max (strongestRight, games.wind.get());
        }
        // The whole range is used.
        EXPECT_LT (strongestLeft, -1.09);
        // If the wind is spread evenly, about 14 of 3000 draws lie above 1.09 and about 27 within
        // 0.01 of zero. The seeds are fixed, so a run repeats.
        EXPECT_GT (strongestRight, 1.09);
        EXPECT_LT (calmest, 0.01);
        EXPECT_GT (noClearPosition, 0) << "the case without a clear position came up";
    }

    TEST (ShotOnTheMessageLoop, AResetDuringAShotLeavesNoLateMessages)
    {
        // Without a scheduler argument the model's steps run on the real message loop, so these
        // tests take real time.
        Games games{GameDice (1)};
        std::vector<std::string> said;
        auto listening = games.shotMessage.observe ([&] (const std::string& text) { said.push_back (text); });

        games.shoot();
        test::pumpFor (1000ms); // released: "Shot in flight" was said
        games.resetCourt();
        const auto afterReset = said;
        // This reaches about 3.5 s after the start, so every step of the cancelled shot has come
        // due.
        test::pumpFor (2500ms); // past the first aim's landing (about 2.45 s after the start)

        EXPECT_EQ (afterReset, (std::vector<std::string>{ShotMessages::dribbling, ShotMessages::inFlight, ShotMessages::aim}));
        EXPECT_EQ (said, afterReset) << "nothing after the reset";
        EXPECT_EQ (games.attempts.get(), 0);
    }

    TEST (ShotOnTheMessageLoop, AShotEndsOnItsOwnAndAReleasedModelIgnoresItsSteps)
    {
        Games games{GameDice (2)};
        games.shoot();
        EXPECT_TRUE (test::pumpUntil ([&] { return ! games.shot->has_value(); }, 4000ms));
        EXPECT_EQ (games.shotMessage.get(), ShotMessages::miss);
        EXPECT_EQ (games.attempts.get(), 1);

        // Held by a pointer so that the model can be destroyed while its steps still wait in the
        // message loop. No expectation follows the wait: a step that used the freed model could
        // only show as a crash or a memory checker's report.
        auto released = std::make_unique<Games> (GameDice (3));
        released->shoot();
        released.reset();
        test::pumpFor (2600ms); // its steps come due and must not touch the freed model
    }
} // namespace
} // namespace tsh
