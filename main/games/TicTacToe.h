#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace tsh
{
/** What a tic-tac-toe cell holds: nothing, the player's X or the mascot's O. */
enum class Mark
{
    empty,
    x, // the player
    o  // the mascot
};

/** The nine cells, row by row from the top left. */
using Board = std::array<Mark, 9>;

/** How a finished game ended. */
enum class Winner
{
    x,
    o,
    draw
};

namespace TicTacToe
{
    /** The eight winning lines, rows first, then columns, then the two diagonals. */
    inline constexpr std::array<std::array<int, 3>, 8> lines{
        {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6}, {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}}};

    inline constexpr Board emptyBoard{};

    /** "X", "O" or an empty text: what a cell shows. */
    constexpr std::string_view rawValue (Mark mark)
    {
        return mark == Mark::x ? "X" : mark == Mark::o ? "O" : "";
    }

    /** The mark that fills a line (the first line found, in order), a draw when the board is full, else no value. */
    std::optional<Winner> winner (const Board&);

    /** The free cells in ascending order. */
    std::vector<int> freeCells (const Board&);

    /**
        The mascot's cell on a board where the player has just moved: a win, else a block, else the
        centre, else the first cell. The cells are tried in the order given, which breaks every tie.
    */
    int mascotReply (const Board&, const std::vector<int>& freeCellsInTryingOrder);

    /** The line under the game's title. */
    std::string_view status (const Board&);
} // namespace TicTacToe
} // namespace tsh
