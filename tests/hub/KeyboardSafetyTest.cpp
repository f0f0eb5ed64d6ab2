// Return and Space as a person presses them, through the X server (xdotool), after clicks on
// empty spots of the window: nothing runs but the default button's action, and Tab walks the
// controls in reading order with a visible ring.
#include "support/TempFolder.h"
#include "support/app/ScreenFixture.h"
#include "support/app/XInput.h"
#include "ui/sheets/SaveDestinationSheet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tsh
{
namespace
{
    using test::XInput::click;
    using test::XInput::key;

    struct KeyboardSafety : testing::Test
    {
        test::ScreenFixture program;
        MainWindow& window = program.openWindow();
        LibraryScreen& screen = *program.screen;

        void SetUp() override
        {
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under an X server (Xvfb)";
            program.useCatalogue();
            program.installSome();
            window.toFront (true);
            // The window must hold the X input focus for the keys to reach it.
            ASSERT_TRUE (test::pumpUntil ([this] { return window.isActiveWindow(); }, std::chrono::seconds (5)));
        }

        /** Empty spots: the far right of the first row, the heading row, the navigation row, the header. */
        std::vector<std::pair<std::string, std::pair<juce::Component*, juce::Point<int>>>> emptySpots()
        {
            auto parts = screen.parts();
            auto rows = parts.table.rows();
            return {{"the far right of a row", {rows.front(), {rows.front()->getWidth() - 5, 10}}},
                    {"the column headings", {&parts.table.headings(), {parts.table.headings().getWidth() - 40, 10}}},
                    {"the table below its rows", {&parts.table, {200, parts.table.getHeight() - 15}}},
                    {"the navigation row's end", {&screen, {screen.getWidth() - 60, parts.navigation.getBounds().getCentreY()}}},
                    {"between the header's title and buttons",
                     {&screen, {screen.getWidth() / 2, parts.header.getBounds().getCentreY()}}}};
        }

        /** Presses Tab until the focus comes round again: the names of the controls visited, and those without a ring. */
        std::pair<std::vector<std::string>, std::vector<std::string>> tabWalk()
        {
            std::vector<std::string> visited, withoutRing;
            for (int i = 0; i < 80; ++i)
            {
                key ("Tab");
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                if (focused == nullptr)
                {
                    visited.push_back ("<nothing>");
                    break;
                }
                std::string name =
                    focused->getTitle().isNotEmpty() ? focused->getTitle().toStdString() : focused->getName().toStdString();
                if (auto* button = dynamic_cast<juce::Button*> (focused); button != nullptr && focused->getTitle().isEmpty())
                    name = button->getButtonText().toStdString();
                if (! visited.empty() && name == visited.front())
                    break;
                visited.push_back (name);
                if ((dynamic_cast<juce::Button*> (focused) != nullptr || dynamic_cast<juce::Slider*> (focused) != nullptr) &&
                    ringPixels (*focused) < 20)
                    withoutRing.push_back (name);
            }
            return {visited, withoutRing};
        }

        int ringPixels (juce::Component& control)
        {
            auto image = control.createComponentSnapshot (control.getLocalBounds());
            const auto ring = program.theme->palette().focusRing;
            int count = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (auto c = image.getPixelAt (x, y); std::abs (c.getRed() - ring.getRed()) +
                                                              std::abs (c.getGreen() - ring.getGreen()) +
                                                              std::abs (c.getBlue() - ring.getBlue()) <
                                                          40)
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
            EXPECT_EQ (program.calls, (std::vector<std::string>{"login(sign in)"})) << "after a click on " << spot;
        }
    }

    TEST_F (KeyboardSafety, SignedInNoKeyPressRunsAnythingAfterAClick)
    {
        program.signInWithUpdate();
        program.model.downloadStatus = Versions{};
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
        EXPECT_EQ (program.calls, (std::vector<std::string>{"uninstall kelphall"}));
        EXPECT_FALSE (uninstall.hasKeyboardFocus (false));

        key ("Return");
        key ("space");
        EXPECT_EQ (program.calls, (std::vector<std::string>{"uninstall kelphall", "login(sign in)"}));
    }

    TEST_F (KeyboardSafety, TabWalksTheControlsInReadingOrderWithARing)
    {
        // Start from the window itself, as after a click on an empty spot.
        click (screen, {screen.getWidth() / 2, screen.parts().header.getBounds().getCentreY()});

        const auto [visited, withoutRing] = tabWalk();

        const std::vector<std::string> readingOrder{
            "Create account",
            "Sign in",
            "Library",
            "Local files",
            "Check for Hub update",
            "All apps",
            "Installed",
            "Updates",
            "Find an app",
            "Refresh",
            "All types",
            "Instruments",
            "Effects",
            "Software",
            "Group by type",
            "Uninstall Kelp Hall",
            "Uninstall Lanternverb",
            "Uninstall Kiko Tuner",
            "Kiko",
            "Games",
        };
        EXPECT_EQ (visited, readingOrder);
        EXPECT_TRUE (withoutRing.empty()) << withoutRing.front() << " shows no focus ring";

        // Return now presses what the ring shows: Tab back to "Sign in"'s neighbour and press it.
        program.calls.clear();
        key ("shift+Tab"); // back from "Create account" round to "Games"
        key ("Return");
        EXPECT_EQ (program.calls, (std::vector<std::string>{}));
        EXPECT_EQ (program.model.tab.get(), LibraryTab::games);
    }

    TEST_F (KeyboardSafety, EveryGameIsPlayedWithTheKeyboard)
    {
        program.model.tab = LibraryTab::games;
        auto& games = program.model.games();
        auto panel = screen.parts().gamesPanel.parts();
        const std::vector<std::string> header{"Create account",       "Sign in",     "Library", "Local files",
                                              "Check for Hub update", "Tic-tac-toe", "Hangman", "Basketball"};
        auto expected = [&] (std::vector<std::string> game)
        {
            auto all = header;
            all.insert (all.end(), game.begin(), game.end());
            all.push_back ("Kiko");
            all.push_back ("Games");
            return all;
        };

        // Tab reaches every control of each game, in reading order, with a ring.
        std::vector<std::string> squares, letters;
        for (int i = 1; i <= 9; ++i)
            squares.push_back ("Square " + std::to_string (i) + ", empty");
        squares.push_back ("New game");
        for (auto letter : Hangman::alphabet)
            letters.emplace_back (1, letter);
        letters.push_back ("New word");
        for (const auto& [tab, controls] :
             {std::pair{GameTab::ticTacToe, squares}, std::pair{GameTab::hangman, letters},
              std::pair{GameTab::basketball, std::vector<std::string>{"Angle", "Power", "Shoot", "Reset score"}}})
        {
            games.tab = tab;
            auto [visited, withoutRing] = tabWalk();
            // The walk starts wherever the last one ended; the order round the window is what counts.
            if (auto first = std::ranges::find (visited, header.front()); first != visited.end())
                std::ranges::rotate (visited, first);
            EXPECT_EQ (visited, expected (controls)) << rawValue (tab);
            EXPECT_TRUE (withoutRing.empty()) << withoutRing.front() << " shows no focus ring";
        }

        // Hangman: typed letters are tried, and a miss makes the mascot laugh.
        games.tab = GameTab::hangman;
        games.word = "ECHO";
        games.guesses = Guesses{};
        click (screen, {screen.getWidth() / 2, screen.parts().header.getBounds().getCentreY()});
        program.calls.clear();
        key ("e");
        key ("z");
        EXPECT_EQ (games.guesses.get(), (Guesses{'E', 'Z'}));
        EXPECT_EQ (program.calls, (std::vector<std::string>{"laughBuddy"}));

        // Tic-tac-toe: the arrows move over the board and Return marks a square.
        games.tab = GameTab::ticTacToe;
        games.board = TicTacToe::emptyBoard;
        auto& board = panel.ticTacToe.board();
        click (board.button (0), board.button (0).getLocalBounds().getCentre()); // a click marks the corner
        ASSERT_EQ (games.board.get()[0], Mark::x);
        ASSERT_EQ (games.board.get()[4], Mark::o) << "the mascot answers a corner in the centre";
        EXPECT_FALSE (board.button (1).hasKeyboardFocus (false)) << "a click leaves the focus where it was";
        panel.picker.segment (2).grabKeyboardFocus();
        key ("Tab"); // from the picker's last segment to the first free square
        ASSERT_TRUE (board.button (1).hasKeyboardFocus (false));
        key ("Right");
        key ("Return");
        EXPECT_EQ (games.board.get()[2], Mark::x);
        EXPECT_EQ (program.calls, (std::vector<std::string>{"laughBuddy"})) << "Return went to the square, not to \"Sign in\"";

        // Basketball: the arrows move a slider with the focus; Return on "Shoot" shoots.
        games.tab = GameTab::basketball;
        panel.basketball.angle().grabKeyboardFocus();
        key ("Right");
        EXPECT_EQ (games.angle.get(), 57.0);
        panel.basketball.shoot().grabKeyboardFocus();
        key ("Return");
        EXPECT_TRUE (games.shot->has_value());
        EXPECT_FALSE (panel.basketball.shoot().isEnabled());
    }

    TEST_F (KeyboardSafety, TheSaveSheetSavesOnReturnInItsNameFieldAndCancelsOnEscape)
    {
        test::TempFolder folder;
        struct Case
        {
            const char* keyName;
            std::optional<std::filesystem::path> answer;
        };
        for (const auto& [keyName, expected] : {Case{"Return", folder / "Kelp Hall.pkg"}, Case{"Escape", std::nullopt}})
        {
            std::optional<std::optional<std::filesystem::path>> answer;
            SaveDestinationSheet sheet (window, folder.path(), "Kelp Hall.pkg", [&] (auto chosen) { answer = chosen; });
            sheet.begin();
            ASSERT_TRUE (test::pumpUntil (
                [&]
                {
                    auto* name = sheet.panel().nameField();
                    return name != nullptr && name->hasKeyboardFocus (false);
                }))
                << "the name field has the focus";
            key (keyName);
            ASSERT_TRUE (test::pumpUntil ([&] { return answer.has_value(); })) << keyName;
            EXPECT_EQ (*answer, expected) << keyName;
            EXPECT_EQ (program.calls, std::vector<std::string>{}) << "nothing under the sheet ran";
        }
    }
} // namespace
} // namespace tsh
