// Tic-tac-toe against the mascot: the board's rules and the mascot's replies, with seeded dice.
#include "games/Games.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tsh
{
namespace
{
    /** A board from nine characters, row by row: 'X', 'O' or '.' for a free cell. */
    Board board (std::string_view cells)
    {
        // The text must hold at least nine characters, as each cell reads its own index. Cell
        // numbers run row by row, 0 to 2 along the top and 6 to 8 along the bottom.
        Board b{};
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = cells[i] == 'X' ? Mark::x : cells[i] == 'O' ? Mark::o : Mark::empty;
        return b;
    }

    // The reverse of board(), so that a failed comparison prints two readable boards.
    std::string text (const Board& b)
    {
        std::string cells;
        for (auto mark : b)
            cells += mark == Mark::x ? 'X' : mark == Mark::o ? 'O' : '.';
        return cells;
    }

    int count (const Board& b, Mark mark)
    {
        return static_cast<int> (std::ranges::count (b, mark));
    }

    TEST (TicTacToe, WinnerAndStatusOfABoard)
    {
        struct Case
        {
            const char* cells;
            std::optional<Winner> winner;
            const char* status;
            const char* why;
        };
        // An open game has no winner value at all, while a draw is a value of its own. In the last
        // row X holds 0, 4 and 8 on a full board, so the lines must be looked at before the free
        // cells.
        const std::vector<Case> cases{
            {".........", std::nullopt, "You play X. Kiko plays O.", "a new game is open"},
            {"XX.OO....", std::nullopt, "You play X. Kiko plays O.", "two in a row is not a line"},
            {"XXXOO....", Winner::x, "You won!", "the top row"},
            {"OX.OX.O.X", Winner::o, "Kiko won", "the left column"},
            {"X.O.XO..X", Winner::x, "You won!", "the falling diagonal"},
            {"X.O.O.OXX", Winner::o, "Kiko won", "the rising diagonal: cells 2, 4 and 6"},
            {"XOXXOOOXX", Winner::draw, "Draw", "a full board without a line"},
            {"XOXOXOOXX", Winner::x, "You won!", "a full board whose last mark made a line is a win, not a draw"},
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ (Games::winner (board (c.cells)), c.winner) << c.why;
            EXPECT_EQ (TicTacToe::status (board (c.cells)), c.status) << c.why;
        }

        // Every line of the eight, for either mark.
        for (const auto& line : Games::lines)
            for (auto mark : {Mark::x, Mark::o})
            {
                // Only three marks are set, a position no real game reaches. The winner must come
                // from the lines alone, without a check that the marks are balanced.
                Board b{};
                for (auto cell : line)
                    b[static_cast<size_t> (cell)] = mark;
                EXPECT_EQ (Games::winner (b), mark == Mark::x ? Winner::x : Winner::o) << text (b);
            }
    }

    struct Play : testing::Test
    {
        Games games{GameDice (7)};
        int changes = 0;
        // Counts the notifications, so a test can tell a board left alone from one that was
        // written again with the same marks.
        Observation watching = games.board.observe ([this] (const Board&) { ++changes; });

        /** Plays the board as given, without the mascot's moves. */
        void setBoard (std::string_view cells)
        {
            // Assigning the board notifies the observer too, so the count goes back to zero
            // afterwards and covers only what the test does next.
            games.board = board (cells);
            changes = 0;
        }
    };

    TEST_F (Play, MovesThatAreIgnored)
    {
        struct Case
        {
            const char* cells;
            int cell;
            const char* why;
        };
        // Valid cells are 0 to 8, and -1 and 9 must be turned away before they index the board. In
        // the two won games cell 8 is still free, so only the end of the game can be the reason to
        // ignore the move.
        const std::vector<Case> cases{
            {"X...O....", -1, "before the first cell"}, {"X...O....", 9, "after the last cell"},
            {"X...O....", 0, "the player's own cell"},  {"X...O....", 4, "the mascot's cell"},
            {"XXXOO....", 8, "the player has won"},     {"OOOXX.X..", 8, "the mascot has won"},
            {"XOXXOOOXX", 0, "the board is full"},
        };
        for (const auto& c : cases)
        {
            setBoard (c.cells);
            games.mark (c.cell);
            EXPECT_EQ (text (games.board), c.cells) << c.why;
            EXPECT_EQ (changes, 0) << c.why << ": nobody was told of a change";
        }
    }

    TEST_F (Play, TheMascotDoesNotMoveAfterTheGameEnded)
    {
        // After the player's winning mark, cell 5 would still complete the mascot's middle row. A
        // reply made before looking for a winner would take it, and changes would be 2.
        setBoard ("XX.OO....");
        games.mark (2);
        EXPECT_EQ (text (games.board), "XXXOO....");
        EXPECT_EQ (changes, 1);

        // Here the player's mark fills the last free cell without making a line, so the mascot has
        // no cell left to choose.
        setBoard ("XOXXOOOX.");
        games.mark (8);
        EXPECT_EQ (text (games.board), "XOXXOOOXX");
        EXPECT_EQ (Games::winner (games.board), Winner::draw);
        EXPECT_EQ (changes, 1);
    }

    TEST_F (Play, TheMascotWinsBeforeItBlocksAndBlocksBeforeItTakesTheCentre)
    {
        struct Case
        {
            const char* before;
            int move;
            int reply;
            const char* why;
        };
        // In the first row X also holds 0 after the move. Cell 5 completes 2-5-8 for O, and cell 7
        // would stop 1-4-7 for X. The third row lets X move twice running, so the block is tested
        // with the centre still free.
        const std::vector<Case> cases{
            {".XOOX.X.O", 0, 5, "cell 5 wins for O, cell 7 would block X: winning comes first"},
            {"X.O.O.X..", 1, 3, "X threatens 0-3-6; O has no line to finish"},
            {"X........", 1, 2, "X threatens 0-1-2; the free centre waits"},
            {".........", 0, 4, "nothing to win or block: the centre"},
        };
        for (const auto& c : cases)
            for (std::uint64_t seed = 0; seed < 40; ++seed)
            {
                // These replies are forced, so they must come out the same whatever the dice say.
                // Each seed gets a game of its own, and the fixture's game is not used.
                Games seeded{GameDice (seed)};
                seeded.board = board (c.before);
                seeded.mark (c.move);
                // The expected board is the starting one plus exactly two marks. Comparing all
                // nine cells also catches an extra mark or a lost one.
                auto expected = board (c.before);
                expected[static_cast<size_t> (c.move)] = Mark::x;
                expected[static_cast<size_t> (c.reply)] = Mark::o;
                EXPECT_EQ (text (seeded.board), text (expected)) << c.why << " (seed " << seed << ")";
            }
    }

    TEST_F (Play, AfterACornerTheMascotAlwaysTakesTheCentre)
    {
        for (auto corner : {0, 2, 6, 8})
            for (std::uint64_t seed = 0; seed < 25; ++seed)
            {
                // One mark threatens no line, so there is nothing to win or block and the centre
                // is next in turn. The result must not depend on the seed.
                Games seeded{GameDice (seed)};
                seeded.mark (corner);
                EXPECT_EQ (seeded.board.get()[4], Mark::o) << "corner " << corner << ", seed " << seed;
                EXPECT_EQ (count (seeded.board, Mark::o), 1);
            }
    }

    TEST_F (Play, AfterTheCentreTheMascotPicksAnyOtherCellAlike)
    {
        std::map<int, int> replies;
        // With eight cells to choose from, 8000 games give 1000 expected replies for each.
        const int played = 8000;
        for (int i = 0; i < played; ++i)
        {
            // Each game has its own seed and is asked for one reply, so this measures how the
            // first choice spreads over neighbouring seeds, not over a long run of one generator.
            Games seeded{GameDice (static_cast<std::uint64_t> (i))};
            seeded.mark (4);
            for (int cell = 0; cell < 9; ++cell)
                if (seeded.board.get()[static_cast<size_t> (cell)] == Mark::o)
                    ++replies[cell];
        }
        // A cell gets an entry only once it has been answered. One that never came up would be
        // missing from the loop below, so the number of entries is checked first.
        ASSERT_EQ (replies.size(), 8u) << "every cell but the centre is answered";
        EXPECT_FALSE (replies.contains (4));
        for (const auto& [cell, times] : replies)
        {
            // 1000 expected; a uniform choice stays within ±15 % here (about five standard deviations).
            EXPECT_GT (times, 850) << "cell " << cell;
            EXPECT_LT (times, 1150) << "cell " << cell;
        }
    }

    TEST_F (Play, AWholeGameAlternatesAndNeverOverwrites)
    {
        // The player always takes the first free cell; the mascot answers every move until the end.
        while (! Games::winner (games.board))
        {
            // A copy, so that it still holds the earlier marks after the move changes the board.
            const auto before = games.board.get();
            // front() needs a free cell, and there is one: a full board is a win or a draw, and
            // either ends the loop.
            const auto freeCell = TicTacToe::freeCells (before).front();
            games.mark (freeCell);
            for (size_t i = 0; i < before.size(); ++i)
            {
                if (before[i] != Mark::empty)
                {
                    EXPECT_EQ (games.board.get()[i], before[i]) << "cell " << i << " was overwritten";
                }
            }
            // After a reply both sides have equally many marks. X is one ahead only when the
            // player's own mark ended the game, as with five against four on a full board.
            const auto xs = count (games.board, Mark::x), os = count (games.board, Mark::o);
            EXPECT_TRUE (os == xs || (Games::winner (games.board) && os == xs - 1)) << text (games.board);
        }
    }
} // namespace
} // namespace tsh
