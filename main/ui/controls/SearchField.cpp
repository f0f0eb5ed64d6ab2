/*
 * Puts a text editor and a round clear button into one frame and reports edits through onChange.
 * Typing and clearing both end in textChanged, which updates the clear button before the callback
 * runs; show bypasses that path and updates the button itself. The frame is painted in two passes,
 * the fill beneath the children and the outline above them. The palette is held by reference, so
 * it must outlive these controls.
 */
#include "SearchField.h"
#include "ui/look/HubLookAndFeel.h"

namespace tsh
{
namespace
{
    constexpr int clearSize = 16, clearMargin = 4;
    constexpr float corner = 5.0f;
} // namespace

ClearSearchButton::ClearSearchButton (const Palette& colours)
    : juce::Button ("Clear search")
    , palette (colours)
{
    setTitle ("Clear search");
    setTooltip ("Clear search");
    setMouseClickGrabsKeyboardFocus (false);
}

void ClearSearchButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto circle = getLocalBounds().toFloat().withSizeKeepingCentre (14.0f, 14.0f);
    g.setColour (palette.secondaryText.withMultipliedAlpha (down ? 1.0f : highlighted ? 0.85f : 0.7f));
    g.fillEllipse (circle);

    juce::Path cross;
    const auto inner = circle.reduced (4.5f);
    cross.startNewSubPath (inner.getTopLeft());
    cross.lineTo (inner.getBottomRight());
    cross.startNewSubPath (inner.getTopRight());
    cross.lineTo (inner.getBottomLeft());
    g.setColour (palette.fieldFill);
    g.strokePath (cross, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (hasKeyboardFocus (false))
    {
        g.setColour (palette.focusRing);
        // The ring is 15 across at its centre line and 2 thick, so its outer edge is 16 across and
        // stays inside the 18 that resized gives the button.
        g.drawEllipse (circle.expanded (0.5f), 2.0f);
    }
}

void SearchField::paletteChanged()
{
    // setPlaceholder also stores its text as the field's title, so the words are read back from
    // there and only the colour changes.
    field.setPlaceholder (field.getTitle(), palette.secondaryText);
    // The editor keeps each text's colour from when it was typed.
    field.applyColourToAllText (palette.text, true);
    repaint();
}

SearchField::SearchField (const juce::String& placeholder, const Palette& colours)
    : palette (colours)
    , clear (colours)
{
    field.setPlaceholder (placeholder, palette.secondaryText);
    field.setFont (TextStyle::body());
    field.setIndents (8, 5);
    // The frame is drawn around the field and the clear button together.
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    field.onTextChange = [this] { textChanged(); };
    clear.onClick = [this]
    {
        // Passing true sends the change message, so clearing reaches textChanged and onChange just
        // as typing does.
        field.setText ({}, true);
        // The field gets the focus back, as after clearing by hand.
        if (field.isShowing())
            field.grabKeyboardFocus();
    };

    addAndMakeVisible (field);
    // Added hidden, because the field starts empty and there is nothing to clear.
    addChildComponent (clear);
}

void SearchField::show (const juce::String& text)
{
    if (field.getText() != text)
        field.setText (text, juce::dontSendNotification);
    // The silent setText above does not lead to textChanged, so the button has to be updated here.
    clear.setVisible (text.isNotEmpty());
}

void SearchField::textChanged()
{
    clear.setVisible (! field.isEmpty());
    if (onChange)
        onChange (field.getText());
}

void SearchField::resized()
{
    auto area = getLocalBounds();
    auto button = area.removeFromRight (clearSize + 2 * clearMargin);
    // The strip is 16 + 2 * 4 = 24 wide and the button 18 square, which leaves 3 free on the left
    // and right.
    clear.setBounds (button.withSizeKeepingCentre (clearSize + 2, clearSize + 2));
    field.setBounds (area);
}

void SearchField::paint (juce::Graphics& g)
{
    g.setColour (palette.fieldFill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);
}

void SearchField::paintOverChildren (juce::Graphics& g)
{
    const auto focused = field.hasKeyboardFocus (true);
    g.setColour (focused ? palette.focusRing : palette.controlOutline);
    // A stroke is centred on its path, so the inset is half the thickness: 1 for the focused 2,
    // 0.5 for the plain 1. With less, the outer part would be cut off at the bounds.
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (focused ? 1.0f : 0.5f), corner, focused ? 2.0f : 1.0f);
}
} // namespace tsh
