/*
 * Draws a button that swaps two looks, yellow on black when lit and black on yellow when not. The
 * owner switches them through setLit, which repaints only on a real change. The label comes from
 * drawnTexts and is measured and drawn in the one font, so the preferred size fits what
 * paintButton draws.
 */
#include "HubUpdateButton.h"
#include "ui/controls/ReadingOrderFocus.h"
#include "ui/look/HubLookAndFeel.h"

namespace tsh
{
namespace
{
    const juce::Colour yellow (0xffffd60a);
    const juce::Colour black (0xff000000);
    constexpr int horizontalPadding = 9, verticalPadding = 4;
} // namespace

HubUpdateButton::HubUpdateButton()
    : juce::Button ("Update Hub")
{
    focusByTabOnly (*this);
}

std::vector<DrawnText> HubUpdateButton::drawnTexts() const
{
    return {{getButtonText(), isLit ? yellow : black, getLocalBounds()}};
}

juce::Font HubUpdateButton::font()
{
    return TextStyle::control().boldened();
}

void HubUpdateButton::setLit (bool shouldBeLit)
{
    // Setting the look it already has costs no repaint, so callers may call this as often as they
    // like.
    if (shouldBeLit == isLit)
        return;
    isLit = shouldBeLit;
    repaint();
}

int HubUpdateButton::preferredWidth() const
{
    // Nine points are added on each side: a label 80 points wide makes a button of 98.
    return textWidth (font(), getButtonText()) + 2 * horizontalPadding;
}

int HubUpdateButton::preferredHeight()
{
    return static_cast<int> (std::ceil (font().getHeight())) + 2 * verticalPadding;
}

void HubUpdateButton::paintButton (juce::Graphics& g, bool, bool down)
{
    auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    // The fill is the opposite of the label's colour in drawnTexts; the two choices must change
    // together or the label vanishes into the fill.
    g.setColour (isLit ? black : yellow);
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (yellow);
    g.drawRoundedRectangle (bounds, 5.0f, 1.0f);
    // The lightening goes over the fill and before the label, so a pressed button keeps its label
    // at full strength.
    if (down)
    {
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        g.fillRoundedRectangle (bounds, 5.0f);
    }

    for (const auto& label : drawnTexts())
    {
        g.setColour (label.colour);
        g.setFont (font());
        g.drawText (label.text, label.area, juce::Justification::centred, false);
    }

    if (hasKeyboardFocus (false))
    {
        // Blue, unlike either look, so the focus shows whichever look the pulse is in.
        g.setColour (findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRoundedRectangle (bounds.reduced (1.5f), 4.0f, 2.0f);
    }
}
} // namespace tsh
