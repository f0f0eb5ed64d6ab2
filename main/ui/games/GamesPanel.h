#pragma once

#include "BasketballView.h"
#include "HangmanView.h"
#include "TicTacToeView.h"
#include "games/Games.h"
#include "ui/controls/SegmentedPicker.h"
#include "ui/controls/WindowKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tsh
{
/**
    The Games tab: the game picker and the chosen game, all on the one games model, which keeps
    every game's state while another is shown. The column is centred in the space it is given and
    scrolls when that is too short; a control reached with Tab is scrolled into view.

    The keyboard: Tab reaches every control; the arrow keys move between the squares of the board
    and the letters of the keyboard, and Return presses the one with the focus; while hangman is
    shown, typing a letter tries it.
*/
class GamesPanel final : public juce::Component, private juce::KeyListener, private juce::FocusChangeListener
{
public:
    /** The laugh is called once for each fresh hangman miss: the mascot laughs at it. */
    GamesPanel (Games&, std::function<void()> laugh, const Palette&, CourtImagesSource);
    ~GamesPanel() override;

    /** Shows the model as it is now. */
    void refresh();
    /** Draws in another palette from now on (the desktop changed its colour scheme). */
    void setPalette (const Palette&);

    void resized() override;

    struct Parts
    {
        SegmentedPicker& picker;
        juce::Viewport& scroller;
        TicTacToeView& ticTacToe;
        HangmanView& hangman;
        BasketballView& basketball;
    };
    Parts parts() { return {picker, scroller, ticTacToe, hangman, basketball}; }

private:
    static constexpr int pickerWidth = 380;

    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void globalFocusChanged (juce::Component*) override;
    void parentHierarchyChanged() override;

    juce::Component& shownGame();
    int shownGameWidth();
    int shownGameHeight (int offered);

    Games& game;
    SegmentedPicker picker;
    TicTacToeView ticTacToe;
    HangmanView hangman;
    BasketballView basketball;
    juce::Component column;
    juce::Viewport scroller;
    std::vector<Observation> observations;
    WindowKeys windowKeys{*this};
};
} // namespace tsh
