// Kiko over the library window, with real clicks and keys through the X server: a click beside
// the mascot reaches the control underneath, a click on it does not, and its settings popover
// works from the keyboard.
#include "buddy/HubBuddyView.h"
#include "support/app/ScreenFixture.h"
#include "support/app/WindowActivation.h"
#include "support/app/XInput.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    using test::XInput::click;
    using test::XInput::key;

    struct MascotClicks : testing::Test
    {
        test::ScreenFixture program;
        MainWindow& window = program.openWindow();
        LibraryScreen& screen = *program.screen;

        void SetUp() override
        {
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under an X server (Xvfb)";
            program.useCatalogue();
            program.installSome();
            program.model.buddy().reduced = true; // Kiko stands where it is put
            ASSERT_EQ (test::activate (window), "");
            ASSERT_TRUE (test::pumpUntil ([this] { return stage() != nullptr; }));
        }

        tn::ui::Stage* stage()
        {
            auto* layer = screen.parts().roamingLayer.stage();
            if (layer == nullptr)
                return nullptr;
            return static_cast<tn::ui::HubBuddyView*> (static_cast<juce::Component*> (layer->container().buddy()))->stage();
        }

        /** Puts Kiko on the first free spot right of "Refresh", in the stage's coordinates. */
        juce::Rectangle<int> standBesideRefresh()
        {
            auto& buddy = stage()->buddy;
            const auto refresh =
                stage()->getLocalArea (&screen.parts().refreshButton, screen.parts().refreshButton.getLocalBounds());
            for (int x = refresh.getRight(); x < stage()->getWidth() - 40; ++x)
                for (int y = refresh.getY() - 40; y <= refresh.getY() + 10; ++y)
                    if (const juce::Rectangle<int> spot{x, y, buddy.getWidth(), buddy.getHeight()}; buddy.fits (*stage(), spot))
                    {
                        buddy.setBounds (spot);
                        buddy.setVisible (true);
                        return spot;
                    }
            ADD_FAILURE() << "no free spot beside Refresh";
            return {};
        }
    };

    TEST_F (MascotClicks, AClickBesideKikoReachesTheButtonAndAClickOnKikoDoesNot)
    {
        const auto spot = standBesideRefresh();
        const auto& refresh = screen.parts().refreshButton;
        ASSERT_LT (spot.getX() - stage()->getLocalArea (&refresh, refresh.getLocalBounds()).getRight(), 60)
            << "Kiko stands beside Refresh";

        click (screen.parts().refreshButton, screen.parts().refreshButton.getLocalBounds().getCentre());
        EXPECT_EQ (program.calls, (std::vector<std::string>{"refresh"}));

        program.calls.clear();
        click (*stage(), spot.getCentre());
        EXPECT_TRUE (program.calls.empty());
        EXPECT_EQ (stage()->buddy.getBounds(), spot) << "Kiko stayed";

        // In the Catch game the same click catches Kiko. (Each click goes to a new point: the X
        // tool waits for the pointer to move.)
        program.model.buddy().play (BuddyAction::toggleCatch);
        click (*stage(), spot.getCentre() + juce::Point<int> (1, 1));
        EXPECT_TRUE (stage()->buddy.caught);
        EXPECT_TRUE (program.calls.empty());

        // With Kiko hidden nothing of the layer takes a click.
        program.model.buddy().enabled = false;
        EXPECT_EQ (screen.parts().roamingLayer.getNumChildComponents(), 0);
        click (screen, spot.getCentre() + juce::Point<int> (2, 2));
        EXPECT_TRUE (program.calls.empty());
    }

    TEST_F (MascotClicks, ThePopoverOpensFromTheKeyboardAndItsSettingsApplyAtOnce)
    {
        auto& bar = screen.parts().buddyBar;
        // From the window itself, Shift+Tab reaches "Games" and then "Kiko".
        click (screen, {screen.getWidth() / 2, screen.parts().header.getBounds().getCentreY()});
        key ("shift+Tab");
        key ("shift+Tab");
        ASSERT_TRUE (bar.button().hasKeyboardFocus (false));
        key ("Return"); // presses the button the ring shows
        ASSERT_TRUE (test::pumpUntil ([&] { return bar.panel() != nullptr && bar.panel()->isShowing(); }));
        EXPECT_TRUE (program.model.buddy().settings);

        auto& panel = *bar.panel();
        click (panel.comeCloser, {10, panel.comeCloser.getHeight() / 2});
        EXPECT_TRUE (program.model.buddy().closeUp);
        click (panel.showKiko, {10, panel.showKiko.getHeight() / 2});
        EXPECT_FALSE (program.model.buddy().enabled);
        EXPECT_FALSE (panel.sing.isEnabled());
        EXPECT_TRUE (panel.comeCloser.getToggleState()) << "disabled items keep their values";
        click (panel.showKiko, {11, panel.showKiko.getHeight() / 2});
        EXPECT_TRUE (program.model.buddy().enabled);
        ASSERT_TRUE (test::pumpUntil ([this] { return stage() != nullptr; }));
        EXPECT_TRUE (tn::ui::learner().closeUp) << "the rebuilt mascot has the settings";

        key ("Escape");
        ASSERT_TRUE (test::pumpUntil ([&] { return bar.panel() == nullptr; }));
        EXPECT_FALSE (program.model.buddy().settings);

        // "Play / stop Catch Kiko" closes the popover and starts the game.
        bar.button().triggerClick();
        ASSERT_TRUE (test::pumpUntil ([&] { return bar.panel() != nullptr && bar.panel()->isShowing(); }));
        click (bar.panel()->playCatch, bar.panel()->playCatch.getLocalBounds().getCentre());
        ASSERT_TRUE (test::pumpUntil ([&] { return bar.panel() == nullptr; }));
        EXPECT_TRUE (stage()->buddy.catchMode);
    }
} // namespace
} // namespace tsh
