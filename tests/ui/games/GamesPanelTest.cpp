// The games panel on a real games model: the picker, what each control shows and when it may be
// pressed, the mascot's laugh at a miss, and keyboard play through a window on the X server.
#include "ui/games/GamesPanel.h"
#include "platform/files/BundleResources.h"
#include "support/MessagePump.h"
#include "ui/look/HubTheme.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    // The literals in this file spell characters outside ASCII as escaped UTF-8 bytes. A
    // juce::String built straight from a char pointer expects plain ASCII, so those texts have to
    // pass through here before they are compared.
    juce::String utf8 (const char* text)
    {
        return juce::String::fromUTF8 (text);
    }

    // Holds a whole games model and the panel that shows it. The order of the fields matters: the
    // panel is built from the theme, the game and the laugh counter, so it is declared after them
    // and destroyed before them. Moving it up would hand it objects that do not exist yet.
    struct Panel : testing::Test
    {
        HubTheme theme{false, BundleResources (TSH_BUILD_RESOURCES)};
        /** The shot's steps, run when the test says so. */
        std::vector<std::function<void()>> steps;
        // The delay is ignored and the step only stored, so no test waits on a clock. A shot
        // therefore stays in play until the test itself runs what has gathered in steps.
        Games game{GameDice (21),
                   [this] (std::chrono::milliseconds, std::function<void()> step) { steps.push_back (std::move (step)); }};
        int laughs = 0;
        // The laugh callback only counts, which lets a test tell one laugh from two. The court
        // gets an empty set of images, so nothing here depends on artwork.
        GamesPanel panel{game, [this] { ++laughs; }, theme.palette(), [] { return CourtImages{}; }};

        Panel() { panel.setSize (1000, 560); }

        GamesPanel::Parts parts() { return panel.parts(); }

        // triggerClick() posts the click instead of running it, so the message loop has to turn
        // before the effect can be checked. A button that is disabled when the message arrives
        // ignores it.
        static void press (juce::Button& button)
        {
            button.triggerClick();
            test::pumpPending();
        }

        // Reads a board from text, row by row from the top left. 'X' and 'O' are marks and any
        // other character is a free square, so "X...O..X." has X on 0 and 7 and O on 4. The text
        // must have at least nine characters, because the index is not checked.
        static Board boardOf (std::string_view cells)
        {
            Board b{};
            for (size_t i = 0; i < b.size(); ++i)
                b[i] = cells[i] == 'X' ? Mark::x : cells[i] == 'O' ? Mark::o : Mark::empty;
            return b;
        }
    };

    TEST_F (Panel, ThePickerSwitchesGamesAndEachKeepsItsState)
    {
        auto p = parts();
        EXPECT_EQ (p.picker.getTitle(), "Game");
        EXPECT_EQ (p.picker.selected(), "Tic-tac-toe");
        EXPECT_TRUE (p.ticTacToe.isVisible());

        press (p.ticTacToe.board().button (0));
        // The plain auto makes a copy, so this stays as the board was when the test left it,
        // whatever the model does later. Only square 0 is checked, since where the mascot answers
        // is not this test's concern.
        const auto played = game.board.get();
        ASSERT_EQ (played[0], Mark::x);

        press (p.picker.segment (1));
        EXPECT_EQ (game.tab.get(), GameTab::hangman);
        EXPECT_TRUE (p.hangman.isVisible());
        EXPECT_FALSE (p.ticTacToe.isVisible());
        // The keys follow the order of Hangman::alphabet, so index 4 is E; the last check of the
        // test looks for that letter among the guesses.
        press (p.hangman.keyboard().button (4)); // E

        press (p.picker.segment (2));
        EXPECT_EQ (game.tab.get(), GameTab::basketball);
        EXPECT_TRUE (p.basketball.isVisible());
        EXPECT_FALSE (p.hangman.isVisible());

        press (p.picker.segment (0));
        EXPECT_EQ (game.board.get(), played) << "the board is as it was left";
        EXPECT_TRUE (game.guesses->contains ('E')) << "so is the hangman round";
    }

    TEST_F (Panel, TheSquaresOfTheBoard)
    {
        // One position: nine characters with '.' for a free square, the status line it must give,
        // and a note that is printed when a check fails.
        struct Case
        {
            const char* cells;
            const char* status;
            const char* why;
        };
        // The positions are written straight into the model, not played, so the marks need not add
        // up to a legal turn order. The last one is full without three in a row, which is what
        // makes it a draw.
        const std::vector<Case> cases{
            {".........", "You play X. Kiko plays O.", "a new game: every square free"},
            {"X...O..X.", "You play X. Kiko plays O.", "a game under way"},
            {"XXXOO....", "You won!", "won: no square may be pressed"},
            {"OOOXX.X..", "Kiko won", "lost"},
            {"XOXXOOOXX", "Draw", "drawn"},
        };
        auto& board = parts().ticTacToe.board();
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.why);
            game.board = boardOf (c.cells);
            EXPECT_EQ (parts().ticTacToe.status().text(), c.status);
            // A free square may be pressed only while the game has no result. In "XXXOO...."
            // squares 5 to 8 are free, yet they must be disabled because X has already won.
            const auto over = Games::winner (game.board).has_value();
            for (size_t i = 0; i < 9; ++i)
            {
                const auto mark = c.cells[i];
                auto& square = board.button (i);
                // A free square carries a single space as its text, not an empty string.
                EXPECT_EQ (square.getButtonText(),
                           mark == '.' ? " " : juce::String::charToString (static_cast<juce::juce_wchar> (mark)))
                    << i;
                EXPECT_EQ (square.isEnabled(), mark == '.' && ! over) << i;
                // The title counts from 1 while the index counts from 0: for "X...O..X." index 0
                // reads "Square 1, X" and index 1 reads "Square 2, empty".
                EXPECT_EQ (square.getTitle(),
                           "Square " + juce::String (static_cast<int> (i) + 1) + ", " +
                               (mark == '.' ? juce::String ("empty")
                                            : juce::String::charToString (static_cast<juce::juce_wchar> (mark))));
            }
        }

        // "New game" in the middle of a game clears the board at once.
        game.board = boardOf ("X...O..X.");
        press (parts().ticTacToe.newGame());
        // An empty board also shows that the mascot does not open the new game with a mark of its
        // own.
        EXPECT_EQ (game.board.get(), TicTacToe::emptyBoard);
        EXPECT_EQ (parts().ticTacToe.status().text(), "You play X. Kiko plays O.");
        for (size_t i = 0; i < 9; ++i)
            EXPECT_TRUE (board.button (i).isEnabled());
    }

    TEST_F (Panel, EveryWrongLetterMakesTheMascotLaughOnce)
    {
        game.tab = GameTab::hangman;
        // Setting the word and clearing the guesses by hand makes the round independent of the
        // dice. ECHO has four different letters, so each hit uncovers one place.
        game.word = "ECHO";
        game.guesses = Guesses{};
        auto& hangman = parts().hangman;
        // The position of a letter in the alphabet is also the index of its key. Only capitals can
        // be looked up: find() gives npos for anything else, which is no valid key.
        auto key = [&] (char letter) -> juce::Button& { return hangman.keyboard().button (Hangman::alphabet.find (letter)); };
        EXPECT_EQ (hangman.word().text(), utf8 ("\xef\xbc\xbf \xef\xbc\xbf \xef\xbc\xbf \xef\xbc\xbf"));

        press (key ('C'));
        EXPECT_EQ (laughs, 0) << "a letter of the word";
        EXPECT_FALSE (key ('C').isEnabled());
        EXPECT_EQ (hangman.word().text(), utf8 ("\xef\xbc\xbf C \xef\xbc\xbf \xef\xbc\xbf"));

        press (key ('Z'));
        EXPECT_EQ (laughs, 1);
        EXPECT_FALSE (key ('Z').isEnabled()) << "a letter is tried once";
        // This goes past the disabled key straight to the method behind it. The refusal has to
        // come from there too, otherwise a repeated letter could cost a second miss and a second
        // laugh.
        EXPECT_FALSE (hangman.tryLetter ('Z'));
        EXPECT_EQ (laughs, 1);
        EXPECT_EQ (hangman.status().text(), utf8 ("Music words \xc2\xb7 5 misses left"));

        // None of these five letters is in ECHO. With Z they make six misses, the number that ends
        // a round: one miss left 5, so the sixth leaves none.
        for (auto letter : {'A', 'B', 'D', 'F', 'G'})
            press (key (letter));
        EXPECT_EQ (laughs, 6);
        EXPECT_EQ (hangman.word().text(), "E C H O") << "the lost round shows the word";
        EXPECT_EQ (hangman.status().text(), "The word was ECHO");
        // Keys that were not tried, such as M, are disabled as well, because the round is over.
        for (size_t i = 0; i < Hangman::alphabet.size(); ++i)
            EXPECT_FALSE (hangman.keyboard().button (i).isEnabled()) << Hangman::alphabet[i];

        press (hangman.newWord());
        EXPECT_NE (game.word.get(), "ECHO");
        for (size_t i = 0; i < Hangman::alphabet.size(); ++i)
            EXPECT_TRUE (hangman.keyboard().button (i).isEnabled()) << Hangman::alphabet[i];
        EXPECT_EQ (laughs, 6);
    }

    TEST_F (Panel, FindingTheWordEndsTheRoundWithoutALaugh)
    {
        game.tab = GameTab::hangman;
        game.word = "ECHO";
        game.guesses = Guesses{};
        auto& hangman = parts().hangman;
        // tryLetter() returns true for each accepted letter, including the last one, which ends
        // the round.
        for (auto letter : {'O', 'H', 'C', 'E'})
            EXPECT_TRUE (hangman.tryLetter (letter));
        EXPECT_EQ (laughs, 0);
        EXPECT_EQ (hangman.word().text(), "E C H O");
        EXPECT_EQ (hangman.status().text(), "You found the word!");
        // A was not tried, so its disabled key shows that the round has ended and not that the
        // letter is used up.
        EXPECT_FALSE (hangman.keyboard().button (0).isEnabled());
    }

    TEST_F (Panel, TheBasketballControlsWhileAShotRuns)
    {
        game.tab = GameTab::basketball;
        auto& court = parts().basketball;
        EXPECT_EQ (court.score().text(), utf8 ("0 baskets / 0 shots \xc2\xb7 Aim Kiko\xe2\x80\x99s shot."));
        EXPECT_EQ (court.aim().text(), utf8 ("Distance 5.6 m   \xc2\xb7   Wind \xe2\x86\x92 0.0 m/s\xc2\xb2"));
        EXPECT_EQ (court.angleLabel().text(), utf8 ("Angle 56\xc2\xb0"));
        EXPECT_EQ (court.powerLabel().text(), "Power 78%");
        EXPECT_EQ (court.court().getTitle(), "Outdoor basketball court. Kiko holds the ball.");

        // The sign of the wind only selects the arrow; the figure is printed without it, so -0.7
        // reads as 0.7.
        game.wind = -0.7;
        EXPECT_EQ (court.aim().text(), utf8 ("Distance 5.6 m   \xc2\xb7   Wind \xe2\x86\x90 0.7 m/s\xc2\xb2"));

        // The sliders hold whole steps in their ranges and set the model.
        court.angle().setValue (61.4, juce::sendNotificationSync);
        court.power().setValue (120.0, juce::sendNotificationSync);
        EXPECT_EQ (game.angle.get(), 61.0);
        EXPECT_EQ (game.power.get(), 100.0);
        EXPECT_EQ (court.angleLabel().text(), utf8 ("Angle 61\xc2\xb0"));
        EXPECT_EQ (court.powerLabel().text(), "Power 100%");

        // Reads the four controls afresh on each call, in the order angle, power, shoot, reset.
        auto enabled = [&]
        {
            return std::vector<bool>{court.angle().isEnabled(), court.power().isEnabled(), court.shoot().isEnabled(),
                                     court.resetScore().isEnabled()};
        };
        EXPECT_EQ (enabled(), (std::vector<bool>{true, true, true, true}));

        press (court.shoot());
        ASSERT_TRUE (game.shot->has_value());
        EXPECT_EQ (enabled(), (std::vector<bool>{false, false, false, true})) << "only \"Reset score\" while the ball is in play";
        // The attempt is counted when the ball leaves, not when the shot ends: the steps have not
        // run, yet the line already says 1.
        EXPECT_EQ (court.score().text(), utf8 ("0 baskets / 1 shots \xc2\xb7 Kiko drops the ball\xe2\x80\xa6"));

        press (court.resetScore());
        EXPECT_FALSE (game.shot->has_value()) << "the reset ends the shot";
        EXPECT_EQ (enabled(), (std::vector<bool>{true, true, true, true}));
        EXPECT_EQ (court.score().text(), utf8 ("0 baskets / 0 shots \xc2\xb7 Aim Kiko\xe2\x80\x99s shot."));

        // A shot that runs to its end gives the controls back.
        press (court.shoot());
        // The list is taken out and left empty before the loop, because a step that schedules
        // another pushes onto steps, and growing the vector being walked would invalidate the
        // loop. Nothing emptied the list after the reset, so anything the cancelled shot had
        // queued runs here as well and must not disturb the second shot.
        for (auto& step : std::exchange (steps, {}))
            step();
        EXPECT_EQ (enabled(), (std::vector<bool>{true, true, true, true}));
        EXPECT_EQ (game.attempts.get(), 1);
    }

    /** The panel in a window of its own on the X server, where keys reach it as typed. */
    struct PanelInAWindow : Panel
    {
        juce::Component window;

        // The panel is sized before the window appears, and addToDesktop() creates the native peer
        // through which type() sends its keys.
        PanelInAWindow()
        {
            window.setSize (panel.getWidth(), panel.getHeight());
            window.addAndMakeVisible (panel);
            window.setVisible (true);
            window.addToDesktop (0);
        }

        // The panel belongs to the base class and outlives the window, so it is taken out while
        // both still exist.
        ~PanelInAWindow() override
        {
            window.removeChildComponent (&panel);
            window.removeFromDesktop();
        }

        // Hands the key to the native peer, which passes it to the focused component and on to its
        // parents until one uses it. A failed assertion here leaves only this helper, not the test
        // that called it.
        void type (const juce::KeyPress& key)
        {
            ASSERT_NE (window.getPeer(), nullptr);
            window.getPeer()->handleKeyPress (key);
            test::pumpPending();
        }
    };

    TEST_F (PanelInAWindow, TypingALetterTriesItWhileHangmanShows)
    {
        game.word = "ECHO";
        type (juce::KeyPress ('z'));
        EXPECT_TRUE (game.guesses->empty()) << "tic-tac-toe is shown";

        game.tab = GameTab::hangman;
        // Small letters count as capitals, the second Z is a repeat, and the digit and the Ctrl
        // combination are no guesses. Five keys thus leave two letters and one laugh, for Z.
        type (juce::KeyPress ('z'));
        type (juce::KeyPress ('e'));
        type (juce::KeyPress ('Z'));
        type (juce::KeyPress ('7'));
        type (juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0));
        EXPECT_EQ (game.guesses.get(), (Guesses{'E', 'Z'}));
        EXPECT_EQ (laughs, 1);
    }

    TEST_F (PanelInAWindow, TheArrowsAndReturnPlayTheBoard)
    {
        game.board = boardOf ("X...O....");
        auto& board = parts().ticTacToe.board();
        // Gives the index of the focused square, 100 for "New game" and -1 when the focus is on
        // neither.
        auto focused = [&]() -> int
        {
            for (size_t i = 0; i < 9; ++i)
                if (board.button (i).hasKeyboardFocus (false))
                    return static_cast<int> (i);
            return parts().ticTacToe.newGame().hasKeyboardFocus (false) ? 100 : -1;
        };

        board.button (1).grabKeyboardFocus();
        // Down from 1 meets 4, which is taken, and goes on to 7. An arrow passes over taken
        // squares in its direction, and where no free one follows the focus stays: up from 3 finds
        // only 0, which is taken.
        type (juce::KeyPress (juce::KeyPress::downKey));
        EXPECT_EQ (focused(), 7) << "over the mascot's centre";
        type (juce::KeyPress (juce::KeyPress::leftKey));
        EXPECT_EQ (focused(), 6);
        type (juce::KeyPress (juce::KeyPress::leftKey));
        EXPECT_EQ (focused(), 6) << "the edge of the board";
        type (juce::KeyPress (juce::KeyPress::upKey));
        EXPECT_EQ (focused(), 3);
        type (juce::KeyPress (juce::KeyPress::upKey));
        EXPECT_EQ (focused(), 3) << "over the player's own square, to the edge";

        type (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (game.board.get()[3], Mark::x);
        EXPECT_EQ (std::ranges::count (game.board.get(), Mark::o), 2) << "the mascot answered";
        // Square 3 is disabled once it is taken and can no longer hold the focus. Without a new
        // place for it the next arrow key would have nowhere to start from.
        EXPECT_GE (focused(), 0) << "the focus moved on to a free square";
        EXPECT_LT (focused(), 9);
        EXPECT_TRUE (board.button (static_cast<size_t> (focused())).isEnabled());

        // When the game ends, "New game" holds the focus, and Return starts one.
        game.board = boardOf ("XX.OO....");
        // X holds 0 and 1, so square 2 completes the top row and ends the game.
        board.button (2).grabKeyboardFocus();
        type (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (Games::winner (game.board), Winner::x);
        EXPECT_EQ (focused(), 100);
        type (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (game.board.get(), TicTacToe::emptyBoard);
    }

    TEST_F (PanelInAWindow, InAShortWindowTheColumnScrollsToTheFocusedControl)
    {
        // The content block of the window at its minimum size.
        window.setSize (680, 210);
        // The window is a plain component that does not lay out its child, so the panel needs its
        // new size as well.
        panel.setSize (680, 210);
        game.tab = GameTab::basketball;
        auto p = parts();
        ASSERT_GT (p.scroller.getViewedComponent()->getHeight(), 210) << "the column is taller than the space";
        EXPECT_TRUE (p.scroller.getVerticalScrollBar().isVisible());
        EXPECT_EQ (p.scroller.getViewPositionY(), 0);

        auto& reset = p.basketball.resetScore();
        reset.grabKeyboardFocus();
        test::pumpPending(); // the desktop tells of focus changes on its next turn
        const auto shown = p.scroller.getViewArea();
        // The button's bounds are converted to the coordinates of the scrolled column, the same
        // ones getViewArea() uses. Comparing them unconverted would say nothing about what can be
        // seen.
        EXPECT_TRUE (shown.contains (p.scroller.getViewedComponent()->getLocalArea (&reset, reset.getLocalBounds())));

        p.picker.segment (0).grabKeyboardFocus();
        test::pumpPending();
        EXPECT_EQ (p.scroller.getViewPositionY(), 0);
    }
} // namespace
} // namespace tsh
