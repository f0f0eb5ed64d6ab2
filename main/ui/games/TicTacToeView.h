#pragma once

#include "GameLayout.h"
#include "games/Games.h"
#include "ui/controls/ButtonGrid.h"
#include "ui/controls/TextCell.h"
#include "ui/look/HubLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/** Tic-tac-toe against the mascot: the title, how the game stands, the board and "New game". */
class TicTacToeView final : public GameLayout::Column
{
public:
    TicTacToeView (Games&, const Palette&);

    /** Shows the model's board and status. */
    void refresh();
    /** Draws in another palette from now on (the desktop changed its colour scheme). */
    void setPalette (const Palette&);

    TextCell& title() { return heading; }
    TextCell& status() { return state; }
    ButtonGrid& board() { return cells; }
    juce::TextButton& newGame() { return newGameButton; }

private:
    std::vector<GameLayout::Item> items() override;

    Games& game;
    Palette colours;
    TextCell heading, state;
    ButtonGrid cells;
    juce::TextButton newGameButton{"New game"};
};
} // namespace tsh
