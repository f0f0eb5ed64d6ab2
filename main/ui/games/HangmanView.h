#pragma once

#include "GameLayout.h"
#include "games/Games.h"
#include "ui/controls/ButtonGrid.h"
#include "ui/controls/TextCell.h"
#include "ui/look/HubLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tsh
{
/**
    The hangman word, one character to a slot of one width, so that the word does not shift as
    letters are found. Read as one text by assistive technology.
*/
class HangmanWord final : public juce::Component
{
public:
    explicit HangmanWord (const Palette&);

    /** The letters and hidden letters separated by single spaces, as the model shows the word. */
    void show (const std::string& shown);
    /** Draws in another palette from now on (the desktop changed its colour scheme). */
    void setPalette (const Palette&);
    const juce::String& text() const { return shownText; }

    int preferredWidth() const;
    static int preferredHeight();

    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The word's font: 23 points, semibold. */
    static juce::Font font();

private:
    static int slotWidth();

    Palette colours;
    juce::String shownText;
    std::vector<std::unique_ptr<TextCell>> slots;
};

/** Hangman with music words: the title, the word, how the round stands, the letters and "New word". */
class HangmanView final : public GameLayout::Column
{
public:
    /** The laugh is called once for each fresh miss. */
    HangmanView (Games&, const Palette&, std::function<void()> laugh);

    void refresh();
    /** Draws in another palette from now on (the desktop changed its colour scheme). */
    void setPalette (const Palette&);

    /** Tries the letter as its button does (typed keys come here too); false when it cannot be tried. */
    bool tryLetter (char letter);

    TextCell& title() { return heading; }
    HangmanWord& word() { return shownWord; }
    TextCell& status() { return state; }
    ButtonGrid& keyboard() { return letters; }
    juce::TextButton& newWord() { return newWordButton; }

private:
    std::vector<GameLayout::Item> items() override;

    Games& game;
    Palette colours;
    std::function<void()> laugh;
    TextCell heading, state;
    HangmanWord shownWord;
    ButtonGrid letters;
    juce::TextButton newWordButton{"New word"};
};
} // namespace tsh
