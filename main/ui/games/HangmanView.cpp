/*
 * Shows one hangman round from the games model and passes the letters pressed or typed on to it.
 * The view keeps no copy of the round: a guess goes through tryLetter to the model, and refresh
 * then rebuilds the word, the status line and the state of the keys from the model's word and
 * guesses. A letter's position in the alphabet is also its key's index in the grid, so both must
 * run in the same order. Neither tryLetter nor the "New word" button calls refresh itself, so it
 * has to run after the model changes.
 */
#include "HangmanView.h"
#include "ui/controls/ReadingOrderFocus.h"

#include <algorithm>

namespace tsh
{
namespace
{
    // Nine columns of 35 points, three rows of letters; 387 points across.
    constexpr ButtonGrid::Shape keyboardShape{9, 35, 9, 35, 30, 6};
    constexpr int slotGap = 6;

    /** The shown word's characters: each letter or hidden letter, without the spaces between. */
    std::vector<juce::String> characters (const std::string& shown)
    {
        // Empty tokens are dropped, so a doubled or trailing space makes no empty slot: "A  B "
        // gives two entries.
        std::vector<juce::String> result;
        juce::StringArray parts;
        parts.addTokens (juce::String::fromUTF8 (shown.c_str()), " ", {});
        for (const auto& part : parts)
            if (part.isNotEmpty())
                result.push_back (part);
        return result;
    }
} // namespace

HangmanWord::HangmanWord (const Palette& palette)
    : colours (palette)
{
    // Clicks on the word fall through to whatever lies behind it.
    setInterceptsMouseClicks (false, false);
}

juce::Font HangmanWord::font()
{
    return juce::Font (HubTypefaces::family, "Semibold", 23.0f * TextStyle::lineHeightPerPoint);
}

// Both preferredWidth and resized measure through this, so the total width and the slots placed in
// it agree.
int HangmanWord::slotWidth()
{
    // As wide as the widest letter or the hidden letter, so every slot is the same.
    int widest = textWidth (font(), juce::String::fromUTF8 (std::string (Hangman::hiddenLetter).c_str()));
    for (auto letter : Hangman::alphabet)
        widest = std::max (widest, textWidth (font(), juce::String::charToString (static_cast<juce::juce_wchar> (letter))));
    return widest;
}

void HangmanWord::setPalette (const Palette& palette)
{
    colours = palette;
    // Each cell is given its colour together with its text, so the same word is shown again to
    // recolour it.
    show (shownText.toStdString());
}

void HangmanWord::show (const std::string& shown)
{
    shownText = juce::String::fromUTF8 (shown.c_str());
    const auto parts = characters (shown);
    // Shrinking from nine characters to six destroys three cells, which leave this component as
    // they go. Growing adds null entries, which the loop below fills, while the cells already
    // there are reused.
    slots.resize (parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (slots[i] == nullptr)
        {
            slots[i] = std::make_unique<TextCell>();
            // The cells are hidden from assistive technology; the whole word is read from the
            // title set below.
            slots[i]->setAccessible (false);
            addAndMakeVisible (*slots[i]);
        }
        slots[i]->setText (parts[i], font(), colours.text, juce::Justification::centred);
    }
    setTitle (shownText);
    // A new word can have another number of slots while the bounds stay the same, so the layout is
    // run by hand.
    resized();
}

int HangmanWord::preferredWidth() const
{
    const auto count = static_cast<int> (slots.size());
    // Five slots of 20 points take 5 * 20 + 4 * 6 = 124. The max keeps an empty word at 0 instead
    // of minus one gap.
    return count * slotWidth() + std::max (0, count - 1) * slotGap;
}

int HangmanWord::preferredHeight()
{
    return GameLayout::lineHeight (font());
}

void HangmanWord::resized()
{
    // In a space narrower than the word, x starts below zero and the slots stick out on both sides
    // alike.
    auto x = (getWidth() - preferredWidth()) / 2;
    for (auto& slot : slots)
    {
        slot->setBounds (x, 0, slotWidth(), getHeight());
        x += slotWidth() + slotGap;
    }
}

std::unique_ptr<juce::AccessibilityHandler> HangmanWord::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

HangmanView::HangmanView (Games& games, const Palette& palette, std::function<void()> laughAtMiss)
    : game (games)
    , colours (palette)
    , laugh (std::move (laughAtMiss))
    , shownWord (palette)
    , letters (Hangman::alphabet.size(), keyboardShape, TextStyle::headline())
{
    // The empty room of the view lets clicks through, but its children still get theirs.
    setInterceptsMouseClicks (false, true);
    focusByTabOnly (newWordButton);
    letters.onPress = [this] (size_t index) { tryLetter (Hangman::alphabet[index]); };
    letters.afterLast = [this] { return &newWordButton; };
    newWordButton.onClick = [this] { game.newWord(); };
    heading.setText ("Hangman", TextStyle::title(), colours.text, juce::Justification::centred);
    for (auto* child : std::initializer_list<juce::Component*>{&heading, &shownWord, &state, &letters, &newWordButton})
        addAndMakeVisible (child);
    refresh();
}

bool HangmanView::tryLetter (char letter)
{
    // The test for npos must come first: it keeps a character outside the alphabet from being used
    // as a key index. A key that refresh turned off, because its letter was guessed or the round
    // is over, refuses a typed letter just as it refuses a click.
    const auto index = Hangman::alphabet.find (letter);
    if (index == std::string_view::npos || ! letters.button (index).isEnabled())
        return false;
    // The guess stands first in the condition, so the letter is tried even when no laugh was
    // given.
    if (game.guess (letter) && laugh)
        laugh();
    return true;
}

void HangmanView::setPalette (const Palette& palette)
{
    colours = palette;
    shownWord.setPalette (palette);
    heading.setText ("Hangman", TextStyle::title(), colours.text, juce::Justification::centred);
    refresh();
}

void HangmanView::refresh()
{
    const auto& word = game.word.get();
    const auto& guesses = game.guesses.get();
    shownWord.show (Hangman::shownWord (word, guesses));
    state.setText (juce::String::fromUTF8 (Hangman::status (word, guesses).c_str()), TextStyle::body(), colours.text,
                   juce::Justification::centred);

    // Once the round is over every key is turned off, guessed or not, until a refresh finds a
    // round that goes on.
    const auto over = game.wrong() >= Hangman::allowedMisses || game.revealed();
    std::vector<ButtonGrid::Cell> keys;
    for (auto letter : Hangman::alphabet)
    {
        ButtonGrid::Cell key;
        key.label = juce::String::charToString (static_cast<juce::juce_wchar> (letter));
        key.enabled = ! guesses.contains (letter) && ! over;
        keys.push_back (key);
    }
    letters.show (keys);
    // The word and the status may need other widths now, so the column is laid out again though
    // its own size is unchanged.
    resized();
}

std::vector<GameLayout::Item> HangmanView::items()
{
    using namespace GameLayout;
    return {textItem (heading, TextStyle::title()),
            {&shownWord, shownWord.preferredWidth(), HangmanWord::preferredHeight()},
            textItem (state, TextStyle::body()),
            {&letters, letters.preferredWidth(), letters.preferredHeight()},
            buttonItem (newWordButton)};
}
} // namespace tsh
