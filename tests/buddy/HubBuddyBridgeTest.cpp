// The six plain functions through which the view layer reaches the mascot, on a host view in a
// real window under the X server.
#include "buddy/HubBuddy.h"
#include "buddy/HubBuddyView.h"
#include "support/MessagePump.h"

#include "ClickInterception.h"
#include "support/app/WindowActivation.h"

#include <gtest/gtest.h>

#include <vector>

namespace tn::ui
{
namespace
{
    using test::interceptsClicks;

    /** A dozen jumps to a free spot, the pointer far away: the mascot's random choices as the user sees them. */
    std::vector<juce::Point<int>> jumps (Stage& stage)
    {
        // The spots are kept in order and compared as whole sequences, so one jump that happens to
        // land on the same place does not make two random streams look alike.
        std::vector<juce::Point<int>> spots;
        for (int i = 0; i < 12; ++i)
        {
            stage.buddy.relocate (stage, {-1000, -1000});
            spots.push_back (stage.buddy.getPosition());
        }
        return spots;
    }

    // The lengths are compared first, so the loop stays inside both clips; two empty clips count
    // as the same. Samples must be exactly equal, since the same random numbers through the same
    // code give the same clip. Only channel 0 is read.
    bool sameClip (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumSamples() != b.getNumSamples())
            return false;
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (0, i) != b.getSample (0, i))
                return false;
        return true;
    }

    // Members are built in the order they are declared, so the copy of the system generator must
    // stay above host, whose initialiser calls makeHubBuddy(). The fixture owns the host view; the
    // window only refers to it.
    struct Bridge : testing::Test
    {
        // What the system's generator would give from the moment before the layer is built.
        juce::Random systemBeforeTheLayer = juce::Random::getSystemRandom();
        juce::DocumentWindow window{"Kiko", juce::Colours::white, 0};
        std::unique_ptr<juce::Component> host{static_cast<juce::Component*> (makeHubBuddy())};

        // The void* is made from a juce::Component*, so code that receives it must turn it back
        // into that same type before casting down to the view.
        void* view() { return host.get(); }
        HubBuddyView& hostView() { return *static_cast<HubBuddyView*> (host.get()); }
        // Dereferences a pointer that is null until the host has joined a window. SetUp() asserts
        // on it, and GoogleTest skips the test body after a fatal failure there.
        Stage& stage() { return *hostView().stage(); }
        WindowBuddy& buddy() { return stage().buddy; }

        // The order matters: the default size is read before the window lays the host out, the
        // stage exists only once the host has joined the window, and configure() comes last
        // because without a stage it would do nothing.
        void SetUp() override
        {
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under an X server (Xvfb)";
            EXPECT_EQ (host->getBounds(), juce::Rectangle<int> (0, 0, 160, 60));
            window.setUsingNativeTitleBar (false);
            window.setTitleBarHeight (0);
            // The false keeps the window from taking the host's size of 160 × 60; setBounds()
            // below then stretches the host along with the window.
            window.setContentNonOwned (host.get(), false);
            window.setBounds (0, 0, 600, 400);
            window.setVisible (true);
            ASSERT_NE (hostView().stage(), nullptr) << "the stage is made when the host joins a window";
            configure (100);
        }

        // Detaches the host while both objects are alive. It is declared after the window and so
        // is destroyed before it, when the window must no longer have it as content.
        void TearDown() override { window.clearContentComponent(); }

        // The bridge call takes the volume before the size, the reverse of the parameters here.
        void configure (int size, bool enabled = true, bool closeUp = false, int volume = 75)
        {
            configureHubBuddy (view(), enabled ? 1 : 0, 1, 1, 1, volume, size, 0, closeUp ? 1 : 0);
        }

        // The count passed on is of rectangles, not of numbers: eight values make two obstacles,
        // and an empty list gives a count of zero.
        void obstacles (std::vector<double> quadruples)
        {
            setBuddyObstacles (view(), quadruples.data(), static_cast<int> (quadruples.size() / 4));
        }

        /** Brings Kiko close by moving the pointer after the first 125 ticks. */
        void startCloseUp()
        {
            configure (100, true, true);
            // The pointer's y alternates between 200 and 201, so it moves at every step. The loop
            // ends as soon as the close-up runs, and its cap of 130 leaves a few steps beyond the
            // 125 that have to pass.
            for (int i = 0; i < 130 && ! buddy().closeUpRunning(); ++i)
                buddy().step (stage(), {300, 200 + i % 2}, 0.0f, 115.0);
            ASSERT_TRUE (buddy().closeUpRunning());
        }
    };

    TEST_F (Bridge, BeforeTheHostIsInAWindowEveryCallDoesNothing)
    {
        // A second host view that never joins a window, because SetUp() has already given the
        // fixture's own one a stage.
        std::unique_ptr<juce::Component> loose{static_cast<juce::Component*> (makeHubBuddy())};
        const std::vector<double> rectangle{0, 0, 50, 50};
        configureHubBuddy (loose.get(), 1, 1, 1, 1, 75, 150, 0, 0);
        playHubBuddy (loose.get(), 1);
        setBuddyObstacles (loose.get(), rectangle.data(), 1);
        resizeHubBuddy (loose.get());
        EXPECT_EQ (buddyHit (loose.get(), 10, 10), 0);
        EXPECT_EQ (static_cast<HubBuddyView*> (loose.get())->stage(), nullptr);
        EXPECT_EQ (loose->getNumChildComponents(), 0);
    }

    TEST_F (Bridge, ObstaclesAreFlooredAndGrownAndReused)
    {
        // The expected bounds fit a position rounded down and a size rounded up plus one: 10.4
        // gives 10, 30.2 gives 31 + 1 = 32 and 5.0 gives 6. A rectangle without size thus still
        // covers one pixel.
        obstacles ({10.4, 20.6, 30.2, 5.0, 200, 300, 0, 0});
        ASSERT_EQ (stage().obstacles.size(), 2u);
        auto* first = stage().obstacles[0].get();
        EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (10, 20, 32, 6));
        EXPECT_EQ (stage().obstacles[1]->getBounds(), juce::Rectangle<int> (200, 300, 1, 1));
        EXPECT_FALSE (interceptsClicks (*first));
        EXPECT_EQ (first->getParentComponent(), &stage());

        obstacles ({1, 2, 3, 4});
        ASSERT_EQ (stage().obstacles.size(), 1u);
        EXPECT_EQ (stage().obstacles[0].get(), first) << "components are reused";
        EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (1, 2, 4, 5));

        obstacles ({});
        EXPECT_TRUE (stage().obstacles.empty());
        EXPECT_EQ (stage().getNumChildComponents(), 1) << "only the mascot is left";
    }

    TEST_F (Bridge, HitsAreTheVisibleMascotsPixelsAndNoneDuringACloseUp)
    {
        // These bounds cover x from 100 to 135 and y from 100 to 147. A fraction belongs to the
        // pixel it lies in, so 135.9 hits and 99.9 misses; rounding to the nearest pixel would
        // turn both answers round.
        buddy().setBounds (100, 100, 36, 48);
        struct Case
        {
            double x, y;
            int hit;
        };
        for (const auto& c : {Case{100, 100, 1}, Case{135, 147, 1}, Case{135.9, 147.9, 1}, Case{99.9, 120, 0}, Case{136, 120, 0},
                              Case{120, 148, 0}, Case{120, 99, 0}})
            EXPECT_EQ (buddyHit (view(), c.x, c.y), c.hit) << c.x << ", " << c.y;

        buddy().setVisible (false);
        EXPECT_EQ (buddyHit (view(), 110, 110), 0);
        buddy().setVisible (true);

        startCloseUp();
        // The centre of the bounds lies on the mascot whatever its size, so the 0 comes from the
        // close-up and not from a point beside it.
        EXPECT_EQ (buddyHit (view(), buddy().getBounds().getCentreX(), buddy().getBounds().getCentreY()), 0);
    }

    TEST_F (Bridge, SizeFollowsTheSettingButWaitsForACloseUpToEnd)
    {
        // The mascot is 36 × 48 at 100 percent, so 150 percent gives 54 × 72 and 50 percent gives
        // 18 × 24.
        configure (150);
        EXPECT_EQ (buddy().getBounds().getWidth(), 54);
        EXPECT_EQ (buddy().getBounds().getHeight(), 72);
        configure (50);
        EXPECT_EQ (buddy().getBounds().getWidth(), 18);
        EXPECT_EQ (buddy().getBounds().getHeight(), 24);

        configure (100);
        startCloseUp();
        configureHubBuddy (view(), 1, 1, 1, 1, 75, 200, 0, 1);
        EXPECT_EQ (buddy().getBounds(), stage().getLocalBounds()) << "the close-up keeps the whole stage";
        configureHubBuddy (view(), 1, 1, 1, 1, 75, 200, 0, 0); // close-up off: it ends at the next tick
        // One step both ends the close-up and applies the size that was waiting: 200 percent of 36
        // × 48 is 72 × 96.
        buddy().step (stage(), {300, 200}, 0.0f, 115.0);
        EXPECT_EQ (buddy().getWidth(), 72);
        EXPECT_EQ (buddy().getHeight(), 96);
    }

    TEST_F (Bridge, CatchTogglesWithItsCursorAndAnyOtherActionEndsIt)
    {
        const juce::MouseCursor hand (juce::MouseCursor::PointingHandCursor), arrow (juce::MouseCursor::NormalCursor);
        playHubBuddy (view(), 1);
        EXPECT_TRUE (buddy().catchMode);
        EXPECT_TRUE (interceptsClicks (buddy()));
        EXPECT_TRUE (buddy().getMouseCursor() == hand);

        playHubBuddy (view(), 1);
        EXPECT_FALSE (buddy().catchMode);
        EXPECT_FALSE (interceptsClicks (buddy()));
        EXPECT_TRUE (buddy().getMouseCursor() == arrow);

        // Starts the game once more, so that the tune has a running game to end.
        playHubBuddy (view(), 1);
        playHubBuddy (view(), 2); // a tune ends the game and dances
        EXPECT_FALSE (buddy().catchMode);
        EXPECT_TRUE (buddy().getMouseCursor() == arrow);
        EXPECT_TRUE (stage().tunePlaying);
        EXPECT_TRUE (stage().player.isPlaying());
        EXPECT_EQ (stage().player.lastClip().getNumSamples(), 46305) << "a phrase and its laugh, 2.1 s";
    }

    TEST_F (Bridge, TheLaughBurstIsShortNeverTheSameTuneTwiceAndSilentWhenMuted)
    {
        std::vector<int> tunes;
        for (int i = 0; i < 20; ++i)
        {
            playHubBuddy (view(), 3);
            const auto& clip = stage().player.lastClip();
            ASSERT_GT (clip.getNumSamples(), 0);
            // 46305 samples for 2.1 s, as in the tune's test, is 22050 a second; at that rate this
            // limit is two seconds.
            ASSERT_LE (clip.getNumSamples(), 44100);
            EXPECT_GT (clip.getMagnitude (0, 0, clip.getNumSamples()), 0.01f);
            EXPECT_LE (clip.getMagnitude (0, 0, clip.getNumSamples()), 0.75f * 0.12f * 1.57f);
            if (! tunes.empty())
            {
                // Only neighbouring laughs are compared, so a tune may return after a different
                // one.
                EXPECT_NE (stage().lastLaughTune, tunes.back());
            }
            tunes.push_back (stage().lastLaughTune);
        }

        // The last laugh may still be playing; without this stop the check below could not tell it
        // from a new sound.
        stage().player.stop();
        configure (100, true, false, 0);
        playHubBuddy (view(), 3);
        playHubBuddy (view(), 2);
        EXPECT_FALSE (stage().player.isPlaying()) << "muted: nothing plays and the voice stays free";
    }

    TEST_F (Bridge, TheMascotHasAStreamOfItsOwnAndTheLaughBurstDrawsFromTheSystemsGenerator)
    {
        // A mascot drawing from the system generator's stream, as the layer's would if it copied it.
        Stage twin{learner(), systemBeforeTheLayer};
        // The same bounds give both stages the same room to jump in, so a difference must come
        // from the random numbers.
        twin.setBounds (stage().getBounds());
        EXPECT_NE (jumps (stage()), jumps (twin)) << "the mascot's choices are not the system generator's";

        auto expected = juce::Random::getSystemRandom(); // copied: it does not advance the system's
        // This stage draws from expected itself and moves it forward, which the last check of the
        // test relies on.
        Stage reference{learner(), {}, &juce::Time::getMillisecondCounterHiRes, expected};
        // The reference stage never goes through configure(), so it gets the fixture's volume of
        // 75 by hand; another volume could change the samples.
        reference.chirp.volume.exchange (75);
        reference.laughBurst();
        playHubBuddy (view(), 3);
        EXPECT_TRUE (sameClip (stage().player.lastClip(), reference.player.lastClip()))
            << "the laugh is the one the system generator's next numbers make";
        EXPECT_EQ (juce::Random::getSystemRandom().nextInt64(), expected.nextInt64())
            << "the laugh took its numbers from the system generator itself, not from a copy";
    }

    TEST_F (Bridge, ALayerBuiltAgainDoesNotReplayItsChoices)
    {
        const auto firstJumps = jumps (stage());
        playHubBuddy (view(), 3);
        // A copy of the samples, since the player that holds the clip goes away with the old host
        // view.
        const auto firstLaugh = stage().player.lastClip();

        // "Show Kiko" off and on: the host view leaves the window and a new one is made.
        window.clearContentComponent();
        host.reset (static_cast<juce::Component*> (makeHubBuddy()));
        window.setContentNonOwned (host.get(), false);
        window.setBounds (0, 0, 600, 400);
        ASSERT_NE (hostView().stage(), nullptr);
        configure (100);

        EXPECT_NE (jumps (stage()), firstJumps);
        playHubBuddy (view(), 3);
        EXPECT_FALSE (sameClip (stage().player.lastClip(), firstLaugh));
    }

    TEST_F (Bridge, TouchingAnObstacleHidesTheMascotExceptDuringACloseUp)
    {
        // The right edge is at x = 136 and the margin carries it to 138, so an obstacle starting
        // at 139 is clear and one at 137 touches.
        buddy().setBounds (100, 100, 36, 48);
        obstacles ({139, 100, 10, 10}); // 3 px to the right of the mascot: clear of its margin
        EXPECT_TRUE (buddy().isVisible());
        obstacles ({137, 100, 10, 10}); // inside the 2-px margin
        EXPECT_FALSE (buddy().isVisible());

        buddy().setVisible (true);
        obstacles ({});
        startCloseUp();
        // The close-up covers the whole stage, so this obstacle certainly overlaps the mascot.
        obstacles ({10, 10, 100, 100});
        EXPECT_TRUE (buddy().isVisible());
    }

    TEST_F (Bridge, DisablingHidesAndEndsTheGameAndResizingShowsItAtItsFirstSpot)
    {
        playHubBuddy (view(), 1);
        configure (100, false);
        EXPECT_FALSE (buddy().isVisible());
        EXPECT_FALSE (buddy().catchMode);
        EXPECT_EQ (buddyHit (view(), 10, 10), 0);
        playHubBuddy (view(), 1);
        EXPECT_FALSE (buddy().catchMode) << "a disabled mascot plays nothing";
        EXPECT_FALSE (hostView().clockRunning());

        configure (100, true);
        resizeHubBuddy (view());
        EXPECT_TRUE (buddy().isVisible());
        EXPECT_EQ (buddy().getPosition(), juce::Point<int> (4, 3));
        EXPECT_EQ (stage().getBounds(), host->getLocalBounds());
    }

    TEST_F (Bridge, NoClockRunsWhileAnotherWindowIsActive)
    {
        ASSERT_EQ (tsh::test::activate (window), "");
        announceWindowActivity (window);
        EXPECT_TRUE (hostView().clockRunning());

        // Placed at x = 650, to the right of the first window, which ends at 600.
        juce::DocumentWindow other{"Other", juce::Colours::grey, 0};
        other.setBounds (650, 0, 200, 200);
        other.setVisible (true);
        ASSERT_EQ (tsh::test::activate (other), "");
        // The loss of activation arrives through the message loop, so the test pumps until the
        // first window has noticed it before announcing the change.
        ASSERT_TRUE (tsh::test::pumpUntil ([&] { return ! window.isActiveWindow(); }));
        announceWindowActivity (window);
        EXPECT_FALSE (hostView().clockRunning());

        const auto spot = buddy().getBounds();
        const auto ticks = buddy().currentTick();
        tsh::test::pumpFor (std::chrono::milliseconds (300));
        // The pause above would show a clock still running; this direct call shows that even a
        // tick that does arrive changes nothing while the window is inactive.
        hostView().tick();
        EXPECT_EQ (buddy().currentTick(), ticks) << "an inactive window's mascot neither moves nor reacts";
        EXPECT_EQ (buddy().getBounds(), spot);
    }
} // namespace
} // namespace tn::ui
