// Kiko's motion driven tick by tick: a stage with fixed obstacles, a fixed pointer path, a seeded
// random generator and a clock that advances one thirtieth of a second per tick.
#include "buddy/Stage.h"

#include "ClickInterception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <vector>

namespace tn::ui
{
namespace
{
    using test::interceptsClicks;

    constexpr double tickMilliseconds = 1000.0 / 30.0;

    // Runs a Stage without a timer or a real pointer: tests set the preferences, call make and
    // then tick once per frame. The stage is declared last so that it is destroyed first, while
    // the clock and the cue list that its callbacks reach through this still exist.
    struct Motion : testing::Test
    {
        LearnerPreferences preferences;
        double clock = 1000.0;
        std::vector<int> cues;
        bool voiceFree = true;
        std::unique_ptr<Stage> stage;

        WindowBuddy& buddy() { return stage->buddy; }

        // Builds a fresh stage from the given seed, so a test can call it again for each case. The
        // clock runs on and cues already recorded stay, so a test that counts cues per round
        // clears them itself.
        void make (int width, int height, std::vector<juce::Rectangle<double>> obstacles = {}, juce::int64 seed = 7)
        {
            stage = std::make_unique<Stage> (preferences, juce::Random (seed), [this] { return clock; });
            // Cues are recorded, and the voice is free unless a test says otherwise.
            stage->buddy.cue = [this] (int code) { cues.push_back (code); };
            // The member is read at each call, so a test can flip voiceFree after make.
            stage->buddy.voiceIdle = [this] { return voiceFree; };
            stage->setBounds (0, 0, width, height);
            stage->setObstacles (obstacles);
        }

        /** One tick as the host runs it: the mascot's step, then the host's overlap guard. */
        void tick (juce::Point<int> pointer, float level = 0.0f)
        {
            // The clock moves before the step, so the mascot already sees this tick's time. Thirty
            // ticks make one second.
            clock += tickMilliseconds;
            buddy().step (*stage, pointer, level, 115.0);
            stage->guardOverlap();
        }

        /** Back at its spot, in the size of the moment; the same tick may already take one step. */
        void expectBackHome (juce::Rectangle<int> spot)
        {
            // Width, height and y must match exactly. Only x is replaced by the spot's here, and
            // the next check lets it differ by up to 5 px.
            EXPECT_EQ (buddy().getBounds().withX (spot.getX()), spot);
            EXPECT_LE (std::abs (buddy().getX() - spot.getX()), 5);
        }

        bool overlapsAnObstacle() const
        {
            // Growing by 2 px on each side demands a gap: an obstacle 2 px away only touches the
            // grown rectangle and passes, one at 1 px intersects it.
            const auto grown = stage->buddy.getBounds().expanded (2);
            for (auto& obstacle : stage->obstacles)
                if (obstacle->getBounds().intersects (grown))
                    return true;
            return false;
        }
    };

    /** The library window's blocks at 1000 × 720: header, rows of controls, seven table rows, the bottom bar. */
    std::vector<juce::Rectangle<double>> libraryObstacles()
    {
        std::vector<juce::Rectangle<double>> areas{
            {20, 20, 960, 46}, {20, 80, 402.5, 24}, {20, 118, 520, 24}, {20, 156, 541, 24}};
        for (int row = 0; row < 7; ++row)
            areas.emplace_back (20, 221 + 54 * row, 533, 54);
        areas.insert (areas.end(), {{20, 662, 50, 38}, {908, 662, 72, 38}, {465, 669, 70, 24}});
        return areas;
    }

    /** A pointer that sweeps the window slowly, as a user's does. */
    juce::Point<int> sweepingPointer (int tick)
    {
        const auto t = tick / 90.0;
        return {500 + static_cast<int> (430 * std::sin (t)), 360 + static_cast<int> (320 * std::sin (t * 0.7))};
    }

    juce::MouseEvent clickOn (juce::Component& target, juce::ModifierKeys buttons)
    {
        const auto centre = target.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return {juce::Desktop::getInstance().getMainMouseSource(),
                centre,
                buttons,
                0.0f,
                0.0f,
                0.0f,
                0.0f,
                0.0f,
                &target,
                &target,
                now,
                centre,
                now,
                1,
                false};
    }

    TEST_F (Motion, NeverStandsOnAReservedRectangleAndStillGetsAround)
    {
        preferences.activity = 2;
        for (const auto seed : {1, 2, 3})
        {
            make (1000, 720, libraryObstacles(), seed);
            std::set<std::pair<int, int>> spots;
            int visibleTicks = 0;
            for (int i = 0; i < 6000; ++i)
            {
                tick (sweepingPointer (i));
                if (! buddy().isVisible() || buddy().closeUpRunning())
                    continue;
                ++visibleTicks;
                spots.insert ({buddy().getX(), buddy().getY()});
                ASSERT_FALSE (overlapsAnObstacle())
                    << "seed " << seed << ", tick " << i << " at " << buddy().getBounds().toString();
                ASSERT_TRUE (stage->getLocalBounds().contains (buddy().getBounds().expanded (2)));
            }
            EXPECT_GT (visibleTicks, 5000) << seed;
            EXPECT_GT (spots.size(), 100u) << seed; // it walked and jumped
        }
    }

    TEST_F (Motion, ParksAtTheFallbackSpotWhenNoCornerIsFreeAndHidesWhenThatDoesNotFit)
    {
        struct Case
        {
            int width, height;
            juce::Point<int> pointer;
            bool visible;
            juce::Rectangle<int> bounds;
        };
        const Case cases[] = {
            {400, 400, {-50, -50}, true, {356, 262, 36, 48}}, // 8 px from the right, 90 px above the bottom
            {400, 400, {370, 280}, true, {356, 110, 36, 48}}, // the pointer is at the lower spot: high up instead
            {400, 200, {-50, -50}, false, {}},                // too low for the fallback spot
            {40, 400, {-50, -50}, false, {}},                 // too narrow
        };
        for (const auto& c : cases)
        {
            make (c.width, c.height, {{0, 0, static_cast<double> (c.width), static_cast<double> (c.height)}});
            buddy().relocate (*stage, c.pointer);
            EXPECT_EQ (buddy().isVisible(), c.visible) << c.width << "x" << c.height;
            if (c.visible)
            {
                EXPECT_TRUE (buddy().isParked());
                EXPECT_EQ (buddy().getBounds(), c.bounds);
                stage->guardOverlap(); // parked on an obstacle: the host hides it
                EXPECT_FALSE (buddy().isVisible());
            }
        }
    }

    TEST_F (Motion, RelocatingKeepsAwayFromThePointer)
    {
        make (300, 300);
        for (int i = 0; i < 200; ++i)
        {
            const juce::Point<int> pointer{40 + i % 220, 150};
            buddy().relocate (*stage, pointer);
            ASSERT_TRUE (buddy().isVisible());
            ASSERT_FALSE (buddy().getBounds().expanded (25).contains (pointer)) << i;
            ASSERT_EQ ((buddy().getX() - 2) % 12, 0); // a corner of the 12-px grid
        }
    }

    using Corners = std::set<std::pair<int, int>>;

    /**
        The corners a jump may choose among, the obstacles taken in this order: the free corners as
        JUCE's rectangle list leaves them after each obstacle is subtracted in turn, and in each of
        its rectangles the 12-px grid from that rectangle's own top-left corner.
    */
    Corners gridCorners (juce::Rectangle<int> area, const std::vector<juce::Rectangle<int>>& obstacles, int w, int h)
    {
        juce::RectangleList<int> free;
        free.add ({2, 2, area.getWidth() - w - 3, area.getHeight() - h - 3});
        for (const auto& c : obstacles)
            free.subtract (juce::Rectangle<int>::leftTopRightBottom (c.getX() - w - 1, c.getY() - h - 1, c.getRight() + 2,
                                                                     c.getBottom() + 2));
        Corners corners;
        for (const auto& r : free)
            for (int y = r.getY(); y < r.getBottom(); y += 12)
                for (int x = r.getX(); x < r.getRight(); x += 12)
                    corners.insert ({x, y});
        return corners;
    }

    TEST_F (Motion, JumpsChooseOnTheGridOfTheObstaclesInTheOrderGiven)
    {
        using Areas = std::vector<juce::Rectangle<double>>;
        // Sets whose order changes how the free area is split, and so the grid: obstacles whose
        // keep-clear margins meet or cross.
        const Areas cases[] = {
            {{285, 275, 11, 144}, {313, 249, 265, 94}},
            {{90, 47, 236, 54}, {211, 19, 83, 57}, {344, 83, 306, 122}},
            {{42, 67, 298, 78}, {42, 44, 89, 14}, {327, 151, 210, 58}},
        };
        for (const auto& areas : cases)
        {
            make (600, 400, areas);
            std::vector<juce::Rectangle<int>> given;
            for (auto& obstacle : stage->obstacles)
                given.push_back (obstacle->getBounds());
            auto reversed = given;
            std::reverse (reversed.begin(), reversed.end());
            const auto w = buddy().getWidth(), h = buddy().getHeight();
            const auto inOrder = gridCorners (stage->getLocalBounds(), given, w, h);
            const auto otherWay = gridCorners (stage->getLocalBounds(), reversed, w, h);
            Corners onlyTheOtherWay;
            std::set_difference (otherWay.begin(), otherWay.end(), inOrder.begin(), inOrder.end(),
                                 std::inserter (onlyTheOtherWay, onlyTheOtherWay.end()));
            ASSERT_GT (onlyTheOtherWay.size(), otherWay.size() / 10) << "the order of this set matters";

            for (int i = 0; i < 300; ++i)
            {
                buddy().relocate (*stage, {-1000, -1000});
                ASSERT_TRUE (buddy().isVisible());
                ASSERT_TRUE (inOrder.count ({buddy().getX(), buddy().getY()}) == 1)
                    << buddy().getPosition().toString() << " is not on the grid of the obstacles in their order; "
                    << (onlyTheOtherWay.count ({buddy().getX(), buddy().getY()}) == 1 ? "it is on the reversed order's"
                                                                                      : "nor the reversed");
            }
        }
    }

    TEST_F (Motion, CloseUpNeedsAPointerMoveAndLaughsAtFrameSeventyOnlyWhenSinging)
    {
        preferences.closeUp = true;
        for (const auto singing : {true, false})
        {
            preferences.singing = singing;
            preferences.instruments = false; // no spontaneous phrase gets in the way
            cues.clear();
            make (600, 500);
            const juce::Point<int> resting{500, 400};
            // Past the first spontaneous jump (tick 140), so the close-up ends before the next one.
            for (int i = 0; i < 150; ++i)
                tick (resting);
            EXPECT_FALSE (buddy().closeUpRunning()) << "a resting pointer never brings Kiko close";

            const auto home = buddy().getBounds();
            tick (resting + juce::Point<int> (1, 0));
            ASSERT_TRUE (buddy().closeUpRunning());
            EXPECT_EQ (buddy().getBounds(), stage->getLocalBounds());

            for (int frame = 1; frame <= WindowBuddy::lastApproachFrame; ++frame)
            {
                tick (resting);
                ASSERT_EQ (buddy().closeUpFrame(), frame);
            }
            tick (resting);
            EXPECT_FALSE (buddy().closeUpRunning());
            expectBackHome (home);
            EXPECT_EQ (std::count (cues.begin(), cues.end(), WindowBuddy::closeUpLaughCue), singing ? 1 : 0);
        }
    }

    TEST_F (Motion, TurningTheCloseUpOffEndsItAtTheNextTickWithTheCurrentSize)
    {
        preferences.closeUp = true;
        preferences.instruments = preferences.singing = false;
        make (600, 500);
        buddy().setTopLeftPosition (300, 200); // room to grow around its spot
        for (int i = 0; i < 130; ++i)
            tick ({500, 400 + i % 2});
        ASSERT_TRUE (buddy().closeUpRunning());
        const auto home = buddy().homeSpot();

        preferences.closeUp = false;
        preferences.size = 150;
        tick ({500, 400});
        EXPECT_FALSE (buddy().closeUpRunning());
        expectBackHome ({home.getX() - 9, home.getY() - 12, 54, 72});
    }

    TEST_F (Motion, CatchOnCalmPausesAfterEveryThirdDodge)
    {
        preferences.activity = 0;
        make (800, 600);
        tick ({-10, -10});
        buddy().setCatch (true);
        EXPECT_TRUE (interceptsClicks (buddy()));

        std::vector<int> dodgeTicks;
        for (int i = 0; i < 200 && dodgeTicks.size() < 7; ++i)
        {
            const auto before = buddy().dodges;
            tick (buddy().getBounds().getCentre()); // the pointer chases Kiko
            if (buddy().dodges > before)
                dodgeTicks.push_back (buddy().currentTick());
        }
        ASSERT_EQ (dodgeTicks.size(), 7u);
        std::vector<int> pauses;
        for (size_t i = 1; i < dodgeTicks.size(); ++i)
            pauses.push_back (dodgeTicks[i] - dodgeTicks[i - 1]);
        EXPECT_EQ (pauses, (std::vector<int>{6, 6, 35, 6, 6, 35}));
    }

    TEST_F (Motion, OnlyALeftClickDuringCatchCatchesKiko)
    {
        make (800, 600);
        tick ({-10, -10});
        buddy().mouseDown (clickOn (buddy(), juce::ModifierKeys::leftButtonModifier));
        EXPECT_FALSE (buddy().caught) << "the Catch game is off";

        buddy().setCatch (true);
        buddy().mouseDown (clickOn (buddy(), juce::ModifierKeys::rightButtonModifier));
        EXPECT_FALSE (buddy().caught);
        EXPECT_TRUE (buddy().catchMode);

        buddy().mouseDown (clickOn (buddy(), juce::ModifierKeys::leftButtonModifier));
        EXPECT_TRUE (buddy().caught);
        EXPECT_TRUE (buddy().performing);
        EXPECT_FALSE (buddy().catchMode);
        EXPECT_FALSE (interceptsClicks (buddy()));
        ASSERT_EQ (cues.size(), 1u);
        EXPECT_EQ (cues.front(), WindowBuddy::firstCaughtCue + buddy().currentInstrument());

        // The celebration lasts 3.78 s, then Kiko goes back to idling.
        for (int i = 0; i < 112; ++i)
            tick ({-10, -10});
        EXPECT_TRUE (buddy().performing);
        for (int i = 0; i < 3; ++i)
            tick ({-10, -10});
        EXPECT_FALSE (buddy().performing);
        EXPECT_FALSE (buddy().caught);
    }

    TEST_F (Motion, ReducedMotionStandsStillAndStaysQuiet)
    {
        preferences.reducedMotion = true;
        preferences.closeUp = true;
        make (800, 600);
        tick ({-10, -10});
        const auto spot = buddy().getBounds();
        for (int i = 0; i < 1500; ++i)
            tick (sweepingPointer (i), i < 600 ? 0.09f : 0.0f); // a tune plays for a while, too
        EXPECT_EQ (buddy().getBounds(), spot);
        EXPECT_TRUE (cues.empty());
        EXPECT_EQ (buddy().currentGaze(), juce::Point<float>());
        EXPECT_FALSE (buddy().isDancing());
        EXPECT_FALSE (buddy().closeUpRunning());
    }

    TEST_F (Motion, DancesWhileATunePlaysAndNeverRepeatsAMove)
    {
        make (800, 600);
        std::vector<int> moves;
        for (int i = 0; i < 900; ++i)
        {
            tick ({-10, -10}, 0.09f);
            ASSERT_TRUE (buddy().isDancing());
            if (moves.empty() || moves.back() != buddy().currentDanceMove())
                moves.push_back (buddy().currentDanceMove());
        }
        // 900 ticks at 115 beats a minute are 57.5 beats: a new move every 8 beats.
        EXPECT_EQ (moves.size(), 8u);

        // The groove fades for about 0.39 s after the tune stops.
        for (int i = 0; i < 11; ++i)
            tick ({-10, -10});
        EXPECT_TRUE (buddy().isDancing());
        tick ({-10, -10});
        tick ({-10, -10});
        EXPECT_FALSE (buddy().isDancing());
    }

    TEST_F (Motion, PhrasesComeOnlyWhenTheVoiceIsFreeAndNeverTheSameInstrumentTwice)
    {
        preferences.activity = 2;
        make (800, 600);
        voiceFree = false;
        for (int i = 0; i < 3000; ++i)
            tick ({-10, -10});
        EXPECT_TRUE (cues.empty());

        voiceFree = true;
        for (int i = 0; i < 6000; ++i)
            tick ({-10, -10});
        ASSERT_GT (cues.size(), 8u);
        for (size_t i = 0; i < cues.size(); ++i)
        {
            EXPECT_GE (cues[i], WindowBuddy::firstPhraseCue);
            EXPECT_LT (cues[i], WindowBuddy::firstCaughtCue);
            if (i > 0)
            {
                EXPECT_NE (cues[i], cues[i - 1]);
            }
        }
    }
} // namespace
} // namespace tn::ui
