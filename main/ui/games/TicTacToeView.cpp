/*
 * Shows the tic-tac-toe board of the games model and passes presses on to it. A square has the
 * same index, 0 to 8, in the button grid and in the model's board, so a press needs no
 * translation. Pressing a square or "New game" changes only the model; refresh then builds the
 * status, labels, colours and enabled states afresh from the board, and must run after each change
 * for it to be seen.
 */
#include "TicTacToeView.h"
#include "ui/controls/ReadingOrderFocus.h"

namespace tsh
{
namespace
{
    // Three columns of 60 points, 198 points in all; each square 46 by 40 points.
    constexpr ButtonGrid::Shape boardShape{3, 60, 9, 46, 40, 6};

    // Squares are counted from 1 for the listener: index 0 without a mark reads "Square 1, empty".
    juce::String accessibleSquare (size_t index, Mark mark)
    {
        const auto text = TicTacToe::rawValue (mark);
        return "Square " + juce::String (static_cast<int> (index) + 1) + ", " +
               (text.empty() ? juce::String ("empty") : juce::String (std::string (text)));
    }
} // namespace

TicTacToeView::TicTacToeView (Games& games, const Palette& palette)
    : game (games)
    , colours (palette)
    , cells (9, boardShape, TextStyle::title())
{
    // Only the children take clicks; the room around them lets clicks through.
    setInterceptsMouseClicks (false, true);
    focusByTabOnly (newGameButton);
    cells.onPress = [this] (size_t index) { game.mark (static_cast<int> (index)); };
    cells.afterLast = [this] { return &newGameButton; };
    newGameButton.onClick = [this] { game.board = TicTacToe::emptyBoard; };
    heading.setText ("Tic-tac-toe", TextStyle::title(), colours.text, juce::Justification::centred);
    for (auto* child : std::initializer_list<juce::Component*>{&heading, &state, &cells, &newGameButton})
        addAndMakeVisible (child);
    refresh();
}

void TicTacToeView::setPalette (const Palette& palette)
{
    colours = palette;
    // The colour is handed over with the text, so the unchanged heading is set again for the new
    // palette.
    heading.setText ("Tic-tac-toe", TextStyle::title(), colours.text, juce::Justification::centred);
    refresh();
}

void TicTacToeView::refresh()
{
    state.setText (juce::String (std::string (TicTacToe::status (game.board))), TextStyle::body(), colours.text,
                   juce::Justification::centred);

    const auto& board = game.board.get();
    // With a winner every square is turned off, the empty ones included, so no mark can be added
    // by a press until the board changes.
    const auto over = Games::winner (board).has_value();
    std::vector<ButtonGrid::Cell> shown;
    for (size_t i = 0; i < board.size(); ++i)
    {
        const auto mark = board[i];
        ButtonGrid::Cell cell;
        // An empty square's label is a space, so that every square is a button with a label.
        cell.label = mark == Mark::empty ? juce::String (" ") : juce::String (std::string (TicTacToe::rawValue (mark)));
        cell.title = accessibleSquare (i, mark);
        cell.enabled = mark == Mark::empty && ! over;
        // Marks are told apart by colour as well: x has the text colour, the other mark the
        // accent. An empty square keeps the cell's default.
        if (mark != Mark::empty)
            cell.labelColour = mark == Mark::x ? colours.text : colours.accent;
        shown.push_back (cell);
    }
    cells.show (shown);
}

std::vector<GameLayout::Item> TicTacToeView::items()
{
    using namespace GameLayout;
    return {textItem (heading, TextStyle::title()),
            textItem (state, TextStyle::body()),
            {&cells, cells.preferredWidth(), cells.preferredHeight()},
            buttonItem (newGameButton)};
}
} // namespace tsh
