// Kiko and the layers of the library window, with real input through the X server: a sheet, an
// alert or another popover stops the mascot's clock and dims it like the rest; the areas it keeps
// clear of follow every layout change; its close-up stops repainting with its clock; a screen
// reader finds it; the tips of its popover show above the popover.
#include "account/AccountSheet.h"
#include "buddy/HubBuddyView.h"
#include "support/TempFolder.h"
#include "support/app/ScreenFixture.h"
#include "support/app/ScreenPixels.h"
#include "support/app/WindowActivation.h"
#include "support/app/XInput.h"
#include "ui/controls/WindowTooltips.h"
#include "ui/mascot/ReservedAreas.h"
#include "ui/sheets/SaveDestinationSheet.h"
#include "ui/sheets/WindowAlert.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace tsh
{
namespace
{
    using test::XInput::click;

    /** Moves the pointer to a point of a view, in the view's coordinates, and lets JUCE see it. */
    void movePointer (juce::Component& view, juce::Point<int> where)
    {
        // The point goes from the view's coordinates to those of the desktop, because xdotool
        // knows nothing of the program's views.
        const auto screen = view.localPointToGlobal (where);
        // With --sync, xdotool returns only once the pointer has moved, so the settling after it
        // deals with a move that has already happened.
        test::x11Query ({"xdotool", "mousemove", "--sync", std::to_string (screen.x), std::to_string (screen.y)});
        test::XInput::settle();
    }

    /** Counts the paints of the area under it; laid over the window, it takes no clicks. */
    struct PaintProbe final : juce::Component
    {
        // Both the probe and any children it had let the pointer through, so laying it over the
        // window does not change what the mouse hits beneath.
        PaintProbe() { setInterceptsMouseClicks (false, false); }
        // The probe draws nothing and is not opaque. JUCE paints it again whenever a repainted
        // region of the window overlaps it, so repaints caused by components beneath it are
        // counted too.
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    /** Something shown over the window for a while; it goes when destroyed. */
    using Cover = std::unique_ptr<juce::Component>;

    /** A popover of some other part of the window: a call-out box pointing at a control, modal as a popover is. */
    struct OtherPopover final : juce::Component
    {
        // With the window as parent, the box is a child of the window and not a desktop window of
        // its own, so pointingAt has to be in the window's coordinates.
        OtherPopover (juce::Component& window, juce::Rectangle<int> pointingAt)
            : box (text, pointingAt, &window)
        {
            // The box was built around a label without a size. It lays itself out again when its
            // content's bounds change, so setting the size afterwards is enough.
            text.setSize (200, 60);
            box.enterModalState (true);
        }
        // Declared before the box, which keeps a reference to it: members are destroyed in reverse
        // order, so the label outlives the box.
        juce::Label text{{}, "Another popover"};
        juce::CallOutBox box;
    };

    // Opens the program's window for each test and gives access to the mascot in it. The
    // initialisers run in declaration order: the window is opened first, and only then is
    // program.screen dereferenced, so the members must keep their order.
    struct MascotLayers : testing::Test
    {
        test::ScreenFixture program;
        MainWindow& window = program.openWindow();
        LibraryScreen& screen = *program.screen;
        BuddyControl& kiko = program.model.buddy();
        test::TempFolder folder;

        void SetUp() override
        {
            // A fatal failure in SetUp makes GoogleTest skip the test's body, so the tests may
            // rely on the window being active and the mascot's clock running.
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under an X server (Xvfb)";
            program.useCatalogue();
            program.installSome();
            ASSERT_EQ (test::activate (window), "");
            // stage() is asked first because host() dereferences the roaming layer's stage without
            // looking; the && keeps host() from running before there is one.
            ASSERT_TRUE (test::pumpUntil ([this] { return stage() != nullptr && host().clockRunning(); }));
        }

        tn::ui::HubBuddyView& host()
        {
            // Precondition: the roaming layer has a stage. The casts do not check the type at run
            // time, so the layer's buddy has to be a HubBuddyView.
            return *static_cast<tn::ui::HubBuddyView*> (
                static_cast<juce::Component*> (screen.parts().roamingLayer.stage()->container().buddy()));
        }

        tn::ui::Stage* stage()
        {
            // Two stages are involved: the roaming layer's, which leads to the host, and the
            // host's own, which is returned. Null means that either is still absent; buddy()
            // dereferences the result, so it needs both.
            auto* layer = screen.parts().roamingLayer.stage();
            return layer != nullptr ? host().stage() : nullptr;
        }

        tn::ui::WindowBuddy& buddy() { return stage()->buddy; }

        /** Waits for the mascot's clock to pass the tick from which a close-up may come. */
        void waitForCloseUpsToBeAllowed()
        {
            kiko.closeUp = true;
            // The condition first holds at tick 131. A failed ASSERT leaves only this helper, not
            // the test that called it.
            ASSERT_TRUE (test::pumpUntil ([this] { return buddy().currentTick() > 130; }, std::chrono::seconds (30)));
        }

        /** Moves the pointer over the screen until Kiko comes close. */
        void bringKikoClose()
        {
            for (int i = 0; i < 40 && ! buddy().closeUpRunning(); ++i)
            {
                // The x coordinate alternates between 400 and 407, so each turn is a real
                // movement. Pointing at the same place again would give no new mouse move.
                movePointer (screen, {400 + 7 * (i % 2), 400});
                test::pumpUntil ([this] { return buddy().closeUpRunning(); }, std::chrono::milliseconds (100));
            }
            // The loop also ends when its 40 turns, each waiting up to 100 ms, are used up, so the
            // result has to be checked here.
            ASSERT_TRUE (buddy().closeUpRunning());
        }

        /** Places Kiko on a free spot near the right edge of the screen, clear of any sheet's panel. */
        void placeKikoAtTheRight()
        {
            auto& b = buddy();
            // Searches from mid-height upwards and, in each row, from right to left. With a stage
            // 1000 wide and Kiko 60 wide, x runs from 920 down to 881. A Kiko 100 wide or more
            // would leave no column to try.
            for (int y = stage()->getHeight() / 2; y > 0; --y)
                for (int x = stage()->getWidth() - b.getWidth() - 20; x > stage()->getWidth() - 120; --x)
                    if (const juce::Rectangle<int> spot{x, y, b.getWidth(), b.getHeight()}; b.fits (*stage(), spot))
                    {
                        b.setBounds (spot);
                        b.setVisible (true);
                        return;
                    }
            // Not a fatal failure: Kiko stays where it was and the test goes on from there.
            ADD_FAILURE() << "no free spot at the right";
        }

        /** The sheets, the alert and another popover, each as it is shown over the window. */
        std::vector<std::pair<std::string, std::function<Cover()>>> covers()
        {
            // The closures run after this function has returned, so what they capture must outlive
            // it: palette refers to the theme's palette, and the rest is reached through the
            // fixture.
            auto& palette = program.theme->palette();
            return {
                {"the alert",
                 [&]() -> Cover
                 {
                     auto alert = std::make_unique<WindowAlert> ("Installation refused", "Not signed.", window, palette);
                     alert->begin();
                     return alert;
                 }},
                {"the save sheet",
                 [&]() -> Cover
                 {
                     // The answer is ignored, because the tests end a sheet by destroying it and
                     // not by choosing something in it.
                     auto sheet = std::make_unique<SaveDestinationSheet> (window, folder.path(), "Kelp Hall.pkg", [] (auto) {});
                     sheet->begin();
                     return sheet;
                 }},
                {"the open sheet",
                 [&]() -> Cover
                 {
                     auto sheet = std::make_unique<FileSheet> (window,
                                                               FileQuestion{.mode = FileQuestion::Mode::open,
                                                                            .title = "Install package",
                                                                            .folder = folder.path(),
                                                                            .pattern = "*.pkg"},
                                                               [] (auto) {});
                     sheet->begin();
                     return sheet;
                 }},
                {"the sign-in sheet",
                 [&]() -> Cover
                 {
                     auto sheet = std::make_unique<AccountSheet> (std::make_unique<AccountPanel> (false), window);
                     sheet->begin();
                     return sheet;
                 }},
                {"another popover",
                 [&]() -> Cover
                 {
                     auto& refresh = screen.parts().refreshButton;
                     // The button's bounds are converted to the window's coordinates, as the box
                     // needs. This cover is no WindowSheet, so the test's pixel comparison passes
                     // it over.
                     return std::make_unique<OtherPopover> (window, window.getLocalArea (&refresh, refresh.getLocalBounds()));
                 }},
            };
        }

        /** How many pixels of Kiko's area the screen does not show as drawn beneath the window's dimming; −1: none to compare. */
        int undimmedPixelsOfKiko (juce::Rectangle<int> outsidePanel)
        {
            const auto area = screen.getLocalArea (stage(), buddy().getBounds()).getIntersection (outsidePanel);
            // A value other than 0 keeps a caller that waits for 0 from passing when nothing was
            // compared.
            if (area.isEmpty())
                return -1;
            // The snapshot renders the screen component with its children, without what lies over
            // it in the window. At scale 1 each of its pixels stands for one unit of the area.
            auto expected = screen.createComponentSnapshot (area, true, 1.0f);
            {
                // The inner block ends the Graphics, and with it the drawing, before the image is
                // compared.
                juce::Graphics g (expected);
                // The dimming colour is blended over the snapshot, giving what the screen should
                // show where the cover does nothing but dim.
                g.fillAll (program.theme->palette().dimming);
            }
            return test::differingPixels (test::screenPixels (screen, area), expected);
        }
    };

    TEST_F (MascotLayers, ASheetAnAlertOrAnotherPopoverStopsKikoBeneathItsDimmingAndKikoGoesOnAfterIt)
    {
        // Before that tick no close-up could come anyway, and the check that the covered mascot
        // makes none would prove nothing.
        waitForCloseUpsToBeAllowed();
        kiko.closeUp = false; // Kiko stands where it is put until the pointer has been over the cover
        for (const auto& [name, show] : covers())
        {
            ASSERT_TRUE (test::pumpUntil ([this] { return host().clockRunning(); })) << name;
            // Kept to tell the same mascot from a new one: a stage built again after the cover
            // would most likely have another address.
            auto* const stageBefore = stage();
            // Placed and covered in one turn: no tick comes between.
            placeKikoAtTheRight();
            auto cover = show();
            EXPECT_TRUE (test::pumpUntil ([this] { return ! host().clockRunning(); })) << name << ": the clock stops";
            // Tick and position are read only after the clock has stopped. Read earlier, they
            // could be overtaken by a last tick and the exact comparisons below would fail by
            // chance.
            const auto tick = buddy().currentTick();
            const auto spot = buddy().getBounds();

            // The pointer over the cover brings no close-up, and changing a setting starts no clock.
            kiko.closeUp = true;
            for (const auto& point : {juce::Point<int> (300, 300), juce::Point<int> (420, 250), juce::Point<int> (500, 500)})
                movePointer (screen, point);
            // Gives a clock that was wrongly started by the pointer or the setting time to show
            // itself in the tick count.
            test::pumpFor (std::chrono::milliseconds (300));
            EXPECT_FALSE (host().clockRunning()) << name;
            EXPECT_EQ (buddy().currentTick(), tick) << name << ": no tick while covered";
            EXPECT_EQ (buddy().getBounds(), spot) << name << ": Kiko stands still";
            EXPECT_FALSE (buddy().closeUpRunning()) << name;
            // Switched off before the cover goes, so that the released mascot does not answer the
            // pointer with a close-up.
            kiko.closeUp = false;

            // Beneath a sheet Kiko is dimmed as everything else of the screen is.
            if (auto* sheet = dynamic_cast<WindowSheet*> (cover.get()))
            {
                // The sheet's first child is taken as its panel. The margin of 2 keeps the pixels
                // at the panel's edge out of the comparison.
                const auto panel = screen.getLocalArea (sheet, sheet->getChildComponent (0)->getBounds().expanded (2));
                // withLeft keeps the right edge: with a screen 1000 wide and a panel ending at
                // 700, the strip from 700 to 1000 is left.
                const auto right = screen.getLocalBounds().withLeft (panel.getRight()); // Kiko stands right of the panel
                // The dimmed picture may reach the X server a little later, hence the wait. The
                // count in the message is taken anew, and only if the wait fails.
                EXPECT_TRUE (test::pumpUntil ([&] { return undimmedPixelsOfKiko (right) == 0; }, std::chrono::seconds (5)))
                    << name << ": " << undimmedPixelsOfKiko (right) << " pixels of Kiko are not dimmed";
            }

            cover.reset();
            EXPECT_TRUE (test::pumpUntil ([this, tick] { return buddy().currentTick() > tick; }))
                << name << ": the clock goes on";
            EXPECT_EQ (stage(), stageBefore) << name << ": the same mascot, where it was";
            // The clock must not make up for the time it stood. Stopped at tick 200, it may be at
            // 201 to 209 here, but not far ahead.
            EXPECT_LT (buddy().currentTick(), tick + 10) << name;
        }
    }

    TEST_F (MascotLayers, KikosOwnPopoverLeavesKikoWalkingAroundIt)
    {
        kiko.settings = true;
        auto& bar = screen.parts().buddyBar;
        ASSERT_TRUE (test::pumpUntil ([&] { return bar.panel() != nullptr && bar.panel()->isShowing(); }));
        const auto tick = buddy().currentTick();
        // Unlike the other covers, the mascot's own popover must not stop the clock; more than
        // five further ticks rule out a last one that was already on its way.
        EXPECT_TRUE (test::pumpUntil ([&] { return buddy().currentTick() > tick + 5; })) << "the clock runs on";

        // The popover is an area to keep clear of, in the screen's coordinates.
        auto& content = *bar.panel()->getParentComponent();
        // Kept as a value because it is needed again after the popover has closed, when content
        // may no longer be used.
        const auto popover = screen.getLocalArea (&content, content.getLocalBounds()).toDouble();
        EXPECT_TRUE (test::pumpUntil (
            [&]
            {
                const auto& areas = screen.reservedRectangles();
                // The search is for an exactly equal rectangle, so the popover's area is first cut
                // to the screen's bounds, as the reserved one is expected to be.
                return std::find (areas.begin(), areas.end(), popover.getIntersection (screen.getLocalBounds().toDouble())) !=
                       areas.end();
            }));
        const auto grown = screen.getLocalArea (stage(), buddy().getBounds()).toDouble();
        EXPECT_TRUE (test::pumpUntil ([&] { return ! buddy().isVisible() || ! grown.intersects (popover); }))
            << "Kiko is not beneath the popover";

        kiko.settings = false;
        EXPECT_TRUE (test::pumpUntil ([&] { return bar.panel() == nullptr; }));
        EXPECT_TRUE (test::pumpUntil (
            [&]
            {
                const auto& areas = screen.reservedRectangles();
                return std::find (areas.begin(), areas.end(), popover.getIntersection (screen.getLocalBounds().toDouble())) ==
                       areas.end();
            }))
            << "the closed popover's area is free again";
    }

    /** How the clock stops in the middle of a close-up, and starts again. */
    struct Pause
    {
        // Both run inside closeUpStopsRepaintingWithItsClock. After stop the host's clock must
        // come to a halt; resume takes back what stop did. An ASSERT in either leaves only that
        // function.
        std::function<void()> stop, resume;
    };

    /** Waits for a third of a second without a paint under the probe, for at most five seconds. */
    bool quietAfterwards (PaintProbe& probe)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // Each round compares the count before and after 330 ms: 12 and 12 means quiet, 12 and
            // 13 means another round. About fifteen rounds fit into the time allowed.
            const auto before = probe.paints;
            test::pumpFor (std::chrono::milliseconds (330));
            if (probe.paints == before)
                return true;
        }
        return false;
    }

    void closeUpStopsRepaintingWithItsClock (MascotLayers& t, const Pause& pause)
    {
        t.waitForCloseUpsToBeAllowed();
        t.bringKikoClose();
        ASSERT_TRUE (t.buddy().refreshesWithDisplay()) << "the close-up is repainted at the display's rate";

        // A local component may be a child of the window here: JUCE takes it out of its parent
        // when it is destroyed, even if a failed ASSERT returns early.
        PaintProbe probe;
        // The patch has to lie where the close-up repaints the screen, or the wait for more than
        // ten paints fails.
        probe.setBounds (t.window.getLocalArea (&t.screen, juce::Rectangle<int> (600, 300, 20, 20)));
        // Laid over the content as a sheet is (a window's own call would have it be the content).
        static_cast<juce::Component&> (t.window).addAndMakeVisible (probe);
        EXPECT_TRUE (test::pumpUntil ([&] { return probe.paints > 10; })) << "Kiko's close-up repaints the screen";

        pause.stop();
        ASSERT_TRUE (test::pumpUntil ([&] { return ! t.host().clockRunning(); }));
        // closeUpRunning() stays true while the clock stands: it tells that a close-up is under
        // way, not that it is moving.
        EXPECT_TRUE (t.buddy().closeUpRunning()) << "the close-up waits where it is";
        EXPECT_FALSE (t.buddy().refreshesWithDisplay()) << "nothing repaints it at the display's rate";
        const auto frame = t.buddy().closeUpFrame();
        // What stopped the clock may repaint the window once (an alert dims it); then it is quiet.
        ASSERT_TRUE (quietAfterwards (probe)) << "repaints go on at the display's rate";
        // Counting starts afresh after the quiet spell, so a single paint is enough to fail. At 60
        // Hz, half a second of display-rate repainting would give about 30.
        probe.paints = 0;
        test::pumpFor (std::chrono::milliseconds (500));
        EXPECT_EQ (probe.paints, 0) << "no repaint while the clock stands";
        EXPECT_EQ (t.buddy().closeUpFrame(), frame);

        pause.resume();
        // Waits for any other frame, not a later one, since the close-up may be over before it is
        // looked at.
        ASSERT_TRUE (test::pumpUntil ([&] { return t.buddy().closeUpFrame() != frame; }));
        if (t.buddy().closeUpRunning())
        {
            EXPECT_TRUE (t.buddy().refreshesWithDisplay()) << "the close-up goes on, smoothly again";
        }
        // Stopped at frame 40, a close-up still running must be past 40; a lower number is
        // accepted only when the close-up has ended.
        EXPECT_TRUE (t.buddy().closeUpFrame() > frame || ! t.buddy().closeUpRunning()) << "it goes on from the frame it stood at";
        t.window.removeChildComponent (&probe);
    }

    TEST_F (MascotLayers, ACloseUpStopsRepaintingWhenAnotherWindowBecomesActive)
    {
        juce::DocumentWindow other{"Other", juce::Colours::grey, 0};
        other.setBounds (1100, 0, 200, 200);
        closeUpStopsRepaintingWithItsClock (*this, {[&]
                                                    {
                                                        other.setVisible (true);
                                                        ASSERT_EQ (test::activate (other), "");
                                                        // Activation by the X server reaches JUCE as an
                                                        // event, so stop returns only when the main window
                                                        // knows that it is no longer active.
                                                        ASSERT_TRUE (test::pumpUntil ([&] { return ! window.isActiveWindow(); }));
                                                    },
                                                    [&]
                                                    {
                                                        other.setVisible (false);
                                                        ASSERT_EQ (test::activate (window), "");
                                                    }});
    }

    TEST_F (MascotLayers, ACloseUpStopsRepaintingUnderAnAlert)
    {
        // Held outside both functions because stop creates the alert and resume destroys it.
        std::unique_ptr<WindowAlert> alert;
        closeUpStopsRepaintingWithItsClock (*this, {[&]
                                                    {
                                                        alert =
                                                            std::make_unique<WindowAlert> ("Installation refused", "Not signed.",
                                                                                           window, program.theme->palette());
                                                        alert->begin();
                                                    },
                                                    [&] { alert.reset(); }});
    }

    /** Whether the areas handed to the mascot cover the view whole, as far as the screen shows it. */
    bool covered (LibraryScreen& screen, juce::Component& view)
    {
        juce::RectangleList<int> areas;
        // Each area is rounded outwards to whole pixels, so 0.3 to 10.7 becomes 0 to 11. The list
        // then tells whether the areas together cover the view, even if no single one does.
        for (const auto& r : screen.reservedRectangles())
            areas.add (r.getSmallestIntegerContainer());
        const auto shown = screen.getLocalArea (&view, view.getLocalBounds()).getIntersection (screen.getLocalBounds());
        // A hidden view counts as not covered, so a control that is not shown cannot pass
        // unnoticed.
        return view.isShowing() && areas.containsRectangle (shown);
    }

    TEST_F (MascotLayers, TheAreasKeptClearFollowEveryLayoutChange)
    {
        auto& games = program.model.games();
        auto& panel = screen.parts().gamesPanel;
        std::unique_ptr<WindowAlert> alert;
        struct Change
        {
            std::string what;
            std::function<void()> make;
            bool movesAnArea;
        };
        // The changes build on one another and cannot be reordered freely: the column is scrolled
        // while Basketball is shown in the short window, and each closing needs the showing before
        // it.
        const std::vector<Change> changes{
            {"the Games tab shown", [&] { program.model.tab = LibraryTab::games; }, true},
            {"Tic-tac-toe picked", [&] { games.tab = GameTab::ticTacToe; }, false},
            {"Basketball picked", [&] { games.tab = GameTab::basketball; }, true},
            {"the window made short", [&] { window.setSize (window.getWidth(), 480); }, true},
            {"the games column scrolled", [&] { panel.parts().scroller.setViewPosition (0, 90); }, true},
            {"Hangman picked", [&] { games.tab = GameTab::hangman; }, true},
            {"Kiko's popover shown", [&] { kiko.settings = true; }, true},
            {"Kiko's popover closed",
             [&]
             {
                 // Waits for the panel to go, because until then the comparison below could
                 // already agree on the layout that still has the popover.
                 kiko.settings = false;
                 ASSERT_TRUE (test::pumpUntil ([&] { return screen.parts().buddyBar.panel() == nullptr; }));
             },
             true},
            {"an alert shown",
             [&]
             {
                 alert = std::make_unique<WindowAlert> ("Refused", "Not signed.", window, program.theme->palette());
                 alert->begin();
             },
             false},
            {"the alert closed", [&] { alert.reset(); }, false},
            {"the window made tall again", [&] { window.setSize (window.getWidth(), 720); }, true},
            {"Basketball picked again", [&] { games.tab = GameTab::basketball; }, true},
        };
        for (const auto& change : changes)
        {
            // A copy, since the screen's own list changes with the layout.
            const auto before = screen.reservedRectangles();
            change.make();
            // The areas are worked out anew at each look and compared with those the screen holds,
            // so the wait ends only when the two agree.
            EXPECT_TRUE (test::pumpUntil ([&] { return screen.reservedRectangles() == reservedAreas (screen); }))
                << change.what << ": the mascot has the areas of the layout as it is now";
            // False makes no claim that the areas stay the same; it only drops the demand that
            // they differ.
            if (change.movesAnArea)
            {
                EXPECT_NE (screen.reservedRectangles(), before) << change.what;
            }
        }
    }

    TEST_F (MascotLayers, OnBasketballKikoKeepsOffTheControlsAndClicksReachThem)
    {
        auto& games = program.model.games();
        program.model.tab = LibraryTab::games;
        // Another game is shown first, so that choosing Basketball is a real change and the areas
        // have to follow it.
        games.tab = GameTab::ticTacToe;
        test::pumpPending();
        games.tab = GameTab::basketball;
        auto& court = screen.parts().gamesPanel.parts().basketball;
        const std::vector<std::pair<std::string, juce::Component*>> controls{
            {"the title", &court.title()},       {"the score line", &court.score()},   {"the court", &court.court()},
            {"the aim line", &court.aim()},      {"Angle", &court.angleLabel()},       {"the angle slider", &court.angle()},
            {"Power", &court.powerLabel()},      {"the power slider", &court.power()}, {"Shoot", &court.shoot()},
            {"Reset score", &court.resetScore()}};
        for (const auto& [name, view] : controls)
            EXPECT_TRUE (test::pumpUntil ([&] { return covered (screen, *view); })) << name << " is kept clear";

        // A minute of walking, lively, without phrases to stand still for.
        kiko.activity = 2;
        kiko.instruments = false;
        kiko.singing = false;
        std::set<std::pair<int, int>> spots;
        for (int i = 0; i < 60 * tn::ui::HubBuddyView::ticksPerSecond; ++i)
        {
            // The ticks are made by hand, so a minute of walking takes far less time. The loop
            // pumps no messages, so the timer adds no ticks of its own.
            host().tick();
            if (! buddy().isVisible())
                continue;
            spots.insert ({buddy().getX(), buddy().getY()});
            for (const auto& [name, view] : controls)
            {
                // Worked out at every tick in the stage's coordinates, the same as those of Kiko's
                // bounds.
                const auto onScreen = stage()->getLocalArea (view, view->getLocalBounds());
                if (buddy().getBounds().intersects (onScreen))
                {
                    ADD_FAILURE() << "tick " << i << ": Kiko at " << buddy().getBounds().toString() << " stands on " << name;
                    // Stops at the first collision, so that one wrong step does not bring a
                    // failure for every tick that follows.
                    return;
                }
            }
        }
        // A mascot that never moved could pass the loop without touching a control; at least 21
        // different places show that it was put to the test.
        EXPECT_GT (spots.size(), 20u) << "Kiko walked";

        // Clicks on the controls reach them.
        click (court.angle(), {court.angle().getWidth() / 4, court.angle().getHeight() / 2});
        EXPECT_TRUE (test::pumpUntil ([&] { return games.angle.get() < 50.0; })) << "the angle slider took the click";
        click (court.shoot(), court.shoot().getLocalBounds().getCentre());
        EXPECT_TRUE (test::pumpUntil ([&] { return games.shot->has_value(); })) << "\"Shoot\" took the click";
    }

    /** The handlers a screen reader reaches from the window, depth first. */
    void collectHandlers (juce::AccessibilityHandler& handler, std::vector<juce::AccessibilityHandler*>& found)
    {
        // The parent comes before its children. The pointers are good only while the components
        // live, so findKiko collects them afresh at each call.
        found.push_back (&handler);
        for (auto* child : handler.getChildren())
            collectHandlers (*child, found);
    }

    TEST_F (MascotLayers, AScreenReaderFindsKikoAsAPicture)
    {
        auto findKiko = [this]() -> juce::AccessibilityHandler*
        {
            std::vector<juce::AccessibilityHandler*> handlers;
            if (auto* root = window.getAccessibilityHandler())
                collectHandlers (*root, handlers);
            for (auto* handler : handlers)
                if (handler->getRole() == juce::AccessibilityRole::image && handler->getTitle() == "Kiko")
                    return handler;
            return nullptr;
        };
        auto* found = findKiko();
        ASSERT_NE (found, nullptr) << "a picture titled \"Kiko\" in the window's accessibility tree";
        EXPECT_EQ (&found->getComponent(), screen.parts().roamingLayer.stage());
        // Pointing at Kiko names it.
        const auto spot = buddy().getScreenBounds().getCentre();
        // getChildAt takes a point in the desktop's coordinates. Kiko may be hidden at this
        // moment, and then there is nothing to point at.
        if (auto* at = window.getAccessibilityHandler()->getChildAt (spot); at != nullptr && buddy().isVisible())
        {
            // The handler at the point may be the picture itself or one inside it; both lead a
            // screen reader to Kiko.
            EXPECT_TRUE (at == found || found->isParentOf (at)) << at->getTitle();
        }

        kiko.enabled = false;
        // Asked without pumping messages, so switching Kiko off has to take it out of the tree at
        // once.
        EXPECT_EQ (findKiko(), nullptr) << "no Kiko while it is hidden";
    }

    TEST_F (MascotLayers, ThePopoversHelpTipShowsAboveThePopover)
    {
        kiko.settings = true;
        auto& bar = screen.parts().buddyBar;
        ASSERT_TRUE (test::pumpUntil ([&] { return bar.panel() != nullptr && bar.panel()->isShowing(); }));
        auto& toggle = bar.panel()->comeCloser;
        movePointer (toggle, {20, toggle.getHeight() / 2});
        // One pixel further, so that a movement within the toggle follows the one that entered it.
        movePointer (toggle, {21, toggle.getHeight() / 2});

        // The tip may move once more as it settles: each look takes it where it is then.
        auto* popover = bar.panel()->getParentComponent()->getParentComponent();
        // Keeps the reason the latest look failed, for the message once the time is up.
        std::string lastLook = "no tip shown";
        auto tipShownAbovePopover = [&]
        {
            for (auto* child : window.getChildren())
                if (auto* tip = dynamic_cast<WindowTooltips*> (child); tip != nullptr && tip->isVisible())
                {
                    // Inside the tip's rounded rim, whose edge pixels blend with whatever lies beneath.
                    const auto over = tip->getBounds().reduced (5).getIntersection (popover->getBounds().reduced (2));
                    if (over.isEmpty())
                    {
                        lastLook = "the tip at " + tip->getBounds().toString().toStdString() + " is not over the popover at " +
                                   popover->getBounds().toString().toStdString();
                        return false;
                    }
                    // The X server draws the pointer into the screen's pixels: its spot is left out.
                    const auto pointer = window.getLocalPoint (nullptr, juce::Desktop::getMousePosition());
                    juce::RectangleList<int> compared (over);
                    // With the pointer at (300, 200), the area from 296 to 324 across and 196 to
                    // 228 down is left out. What remains can be several rectangles, each compared
                    // on its own.
                    compared.subtract ({pointer.x - 4, pointer.y - 4, 28, 32});
                    for (const auto& r : compared)
                        if (const auto differing =
                                test::differingPixels (test::screenPixels (window, r),
                                                       tip->createComponentSnapshot (tip->getLocalArea (&window, r), true, 1.0f));
                            differing != 0)
                        {
                            lastLook = std::to_string (differing) + " pixels of the screen differ from the tip in " +
                                       r.toString().toStdString();
                            return false;
                        }
                    return true;
                }
            return false;
        };
        // The long limit leaves time for the delay before a tip appears and for its last move.
        EXPECT_TRUE (test::pumpUntil (tipShownAbovePopover, std::chrono::seconds (8)))
            << "the tip shows in the window, and the screen shows it where it lies over the popover: " << lastLook;
        kiko.settings = false;
    }
} // namespace
} // namespace tsh
