/*
 * Judges a board and picks the mascot's reply without keeping state. The reply search tries marks
 * on copies and asks winner about each, so both share one definition of a win.
 */
#include "TicTacToe.h"

#include <algorithm>
#include <cassert>

namespace tsh::TicTacToe
{
namespace
{
    constexpr int centre = 4;

    // The board is taken by value, so the trial mark never reaches the caller's board.
    bool wouldWin (Board board, int cell, Mark mark)
    {
        board[static_cast<size_t> (cell)] = mark;
        const auto result = winner (board);
        return result == (mark == Mark::x ? Winner::x : Winner::o);
    }
} // namespace

std::optional<Winner> winner (const Board& board)
{
    for (const auto& line : lines)
    {
        const auto first = board[static_cast<size_t> (line[0])];
        if (first != Mark::empty && board[static_cast<size_t> (line[1])] == first &&
            board[static_cast<size_t> (line[2])] == first)
            return first == Mark::x ? Winner::x : Winner::o;
    }
    // Checked after the lines, so a ninth mark that completes a line wins instead of drawing.
    if (std::ranges::find (board, Mark::empty) != board.end())
        return std::nullopt;
    return Winner::draw;
}

std::vector<int> freeCells (const Board& board)
{
    std::vector<int> cells;
    for (int i = 0; i < static_cast<int> (board.size()); ++i)
        if (board[static_cast<size_t> (i)] == Mark::empty)
            cells.push_back (i);
    return cells;
}

int mascotReply (const Board& board, const std::vector<int>& order)
{
    assert (! order.empty());
    // Winning cells are searched through the whole order before blocks: with O on 0 and 1, X on 3,
    // 4 and 8, and order 5, 2, 6, 7, the reply is 2 although 5 would block.
    for (auto cell : order)
        if (wouldWin (board, cell, Mark::o))
            return cell;
    for (auto cell : order)
        if (wouldWin (board, cell, Mark::x))
            return cell;
    if (board[centre] == Mark::empty)
        return centre;
    return order.front();
}

std::string_view status (const Board& board)
{
    const auto result = winner (board);
    if (! result)
        return "You play X. Kiko plays O.";
    switch (*result)
    {
        case Winner::draw:
            return "Draw";
        case Winner::x:
            return "You won!";
        case Winner::o:
            return "Kiko won";
    }
    return {};
}
} // namespace tsh::TicTacToe
