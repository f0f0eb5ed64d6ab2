/*
 * Adds a second drawing of the placeholder to a one-line editor, for the time when it is empty and
 * focused.
 */
#include "TextField.h"

namespace tsh
{
TextField::TextField()
{
    setMultiLine (false);
    setSelectAllWhenFocused (false);
}

void TextField::setPlaceholder (const juce::String& text, juce::Colour colour)
{
    placeholderText = text;
    placeholderTint = colour;
    // JUCE draws it while the field is unfocused; paintOverChildren adds it while focused.
    setTextToShowWhenEmpty (text, colour);
    setTitle (text);
    setDescription (text);
}

juce::Rectangle<int> TextField::placeholderArea() const
{
    // The indents come off the left and top only: with indents of 8 and 5, a field of 200 by 28
    // gives an area at (8, 5) that is 192 wide and 23 high.
    return {getLeftIndent(), getTopIndent(), getWidth() - getLeftIndent(), getHeight() - getTopIndent()};
}

void TextField::paintOverChildren (juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren (g);
    // The focus test keeps the placeholder from being drawn twice while the base class shows it.
    if (placeholderText.isEmpty() || getTotalNumChars() > 0 || ! hasKeyboardFocus (false))
        return;

    g.setColour (placeholderTint);
    g.setFont (getFont());
    g.drawText (placeholderText, placeholderArea(), getJustificationType(), true);
}
} // namespace tsh
