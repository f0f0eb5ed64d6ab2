// Return and Space as a person presses them, through the X server (xdotool), after clicks on
// empty spots of the window: nothing runs but the default button's action, and Tab walks the
// controls in reading order with a visible ring.
#include "ProgramWindow.h"
#include "support/TempFolder.h"
#include "support/app/XInput.h"
#include "ui/SaveDestinationSheet.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    using test::XInput::click;
    using test::XInput::key;

    struct KeyboardSafety : testing::Test
    {
        test::ProgramWindow program;
        MainWindow& window = *program.window;
        LibraryScreen& screen = *program.screen;

        void SetUp() override
        {
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under an X server (Xvfb)";
            program.useCatalogue();
            window.toFront (true);
            // The window must hold the X input focus for the keys to reach it.
            ASSERT_TRUE (test::pumpUntil ([this] { return window.isActiveWindow(); }, std::chrono::seconds (5)));
        }

        /** Empty spots: the far right of the first row, the heading row, the navigation row, the header. */
        std::vector<std::pair<std::string, std::pair<juce::Component*, juce::Point<int>>>> emptySpots()
        {
            auto parts = screen.parts();
            auto rows = parts.table.rows();
            return { { "the far right of a row", { rows.front(), { rows.front()->getWidth() - 5, 10 } } },
                     { "the column headings", { &parts.table.headings(), { parts.table.headings().getWidth() - 40, 10 } } },
                     { "the table below its rows", { &parts.table, { 200, parts.table.getHeight() - 15 } } },
                     { "the navigation row's end", { &screen, { screen.getWidth() - 60, parts.navigation.getBounds().getCentreY() } } },
                     { "between the header's title and buttons", { &screen, { screen.getWidth() / 2, parts.header.getBounds().getCentreY() } } } };
        }

        int ringPixels (juce::Component& control)
        {
            auto image = control.createComponentSnapshot (control.getLocalBounds());
            const auto ring = program.theme.palette().focusRing;
            int count = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (auto c = image.getPixelAt (x, y); std::abs (c.getRed() - ring.getRed()) + std::abs (c.getGreen() - ring.getGreen())
                                                              + std::abs (c.getBlue() - ring.getBlue()) < 40)
                        ++count;
            return count;
        }
    };

    TEST_F (KeyboardSafety, SignedOutReturnOnlySignsInAndSpaceDoesNothing)
    {
        ASSERT_FALSE (screen.parts().table.rows().empty());
        ASSERT_NE (screen.parts().table.row ("kelphall"), nullptr);
        ASSERT_TRUE (screen.parts().table.row ("kelphall")->uninstallButton().isVisible()) << "a destructive button is on screen";

        for (auto& [spot, where] : emptySpots())
        {
            program.calls.clear();
            click (*where.first, where.second);
            key ("Return");
            key ("space");
            EXPECT_EQ (program.calls, (std::vector<std::string> { "login(sign in)" })) << "after a click on " << spot;
        }
    }

    TEST_F (KeyboardSafety, SignedInNoKeyPressRunsAnythingAfterAClick)
    {
        program.signInWithGrants();
        program.model.downloadStatus = Versions {};
        ASSERT_TRUE (screen.parts().table.row ("kelphall")->downloadButton().isVisible());

        for (auto& [spot, where] : emptySpots())
        {
            click (*where.first, where.second);
            key ("Return");
            key ("space");
            EXPECT_TRUE (program.calls.empty()) << "after a click on " << spot << ": " << program.calls.front();
            program.calls.clear();
        }
    }

    TEST_F (KeyboardSafety, AClickedButtonActsOnceAndKeepsNoFocus)
    {
        auto& uninstall = screen.parts().table.row ("kelphall")->uninstallButton();
        click (uninstall, uninstall.getLocalBounds().getCentre());
        EXPECT_EQ (program.calls, (std::vector<std::string> { "uninstall kelphall" }));
        EXPECT_FALSE (uninstall.hasKeyboardFocus (false));

        key ("Return");
        key ("space");
        EXPECT_EQ (program.calls, (std::vector<std::string> { "uninstall kelphall", "login(sign in)" }));
    }

    TEST_F (KeyboardSafety, TabWalksTheControlsInReadingOrderWithARing)
    {
        // Start from the window itself, as after a click on an empty spot.
        click (screen, { screen.getWidth() / 2, screen.parts().header.getBounds().getCentreY() });

        std::vector<std::string> visited;
        std::vector<std::string> withoutRing;
        for (int i = 0; i < 40; ++i)
        {
            key ("Tab");
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_NE (focused, nullptr);
            std::string name = focused->getTitle().isNotEmpty() ? focused->getTitle().toStdString() : focused->getName().toStdString();
            if (auto* button = dynamic_cast<juce::Button*> (focused); button != nullptr && focused->getTitle().isEmpty())
                name = button->getButtonText().toStdString();
            if (! visited.empty() && name == visited.front())
                break;
            visited.push_back (name);
            if (dynamic_cast<juce::Button*> (focused) != nullptr && ringPixels (*focused) < 20)
                withoutRing.push_back (name);
        }

        const std::vector<std::string> readingOrder {
            "Create account", "Sign in", "Library", "Local files", "Check for Hub update", "All apps", "Installed", "Updates",
            "Find an app", "Refresh", "All types", "Instruments", "Effects", "Software", "Group by type",
            "Uninstall Kelp Hall", "Uninstall Lanternverb", "Uninstall Kiko Tuner", "Kiko", "Games",
        };
        EXPECT_EQ (visited, readingOrder);
        EXPECT_TRUE (withoutRing.empty()) << withoutRing.front() << " shows no focus ring";

        // Return now presses what the ring shows: Tab back to "Sign in"'s neighbour and press it.
        program.calls.clear();
        key ("shift+Tab"); // back from "Create account" round to "Games"
        key ("Return");
        EXPECT_EQ (program.calls, (std::vector<std::string> {}));
        EXPECT_EQ (program.model.tab.get(), LibraryTab::games);
    }
    TEST_F (KeyboardSafety, TheSaveSheetSavesOnReturnInItsNameFieldAndCancelsOnEscape)
    {
        test::TempFolder folder;
        struct Case
        {
            const char* keyName;
            std::optional<std::filesystem::path> answer;
        };
        for (const auto& [keyName, expected] : { Case { "Return", folder / "Kelp Hall.pkg" }, Case { "Escape", std::nullopt } })
        {
            std::optional<std::optional<std::filesystem::path>> answer;
            SaveDestinationSheet sheet (window, folder.path(), "Kelp Hall.pkg", [&] (auto chosen) { answer = chosen; });
            sheet.begin();
            ASSERT_TRUE (test::pumpUntil ([&] { auto* name = sheet.panel().nameField(); return name != nullptr && name->hasKeyboardFocus (false); }))
                << "the name field has the focus";
            key (keyName);
            ASSERT_TRUE (test::pumpUntil ([&] { return answer.has_value(); })) << keyName;
            EXPECT_EQ (*answer, expected) << keyName;
            EXPECT_EQ (program.calls, std::vector<std::string> {}) << "nothing under the sheet ran";
        }
    }
} // namespace
} // namespace tsh
