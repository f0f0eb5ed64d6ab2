/*
 * Draws a two-colour button whose lit state swaps the fill and label colours while the outline
 * stays yellow. The preferred size is measured with the same font that paints the label, so the
 * two agree.
 */
#include "HubUpdateButton.h"
#include "HubLookAndFeel.h"

namespace tsh
{
namespace
{
    const juce::Colour yellow (0xffffd60a);
    const juce::Colour black (0xff000000);
    constexpr int horizontalPadding = 9, verticalPadding = 4;
} // namespace

HubUpdateButton::HubUpdateButton() : juce::Button ("Update Hub")
{
}

juce::Font HubUpdateButton::font()
{
    return TextStyle::control().boldened();
}

void HubUpdateButton::setLit (bool shouldBeLit)
{
    if (shouldBeLit == isLit)
        return;
    isLit = shouldBeLit;
    repaint();
}

int HubUpdateButton::preferredWidth() const
{
    return textWidth (font(), getButtonText()) + 2 * horizontalPadding;
}

int HubUpdateButton::preferredHeight()
{
    // The font height is rounded up before the padding: 15.2 gives 16 + 8 = 24.
    return static_cast<int> (std::ceil (font().getHeight())) + 2 * verticalPadding;
}

void HubUpdateButton::paintButton (juce::Graphics& g, bool, bool down)
{
    // Half a pixel in on each side keeps the one pixel outline, centred on its path, inside the
    // component.
    auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (isLit ? black : yellow);
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (yellow);
    g.drawRoundedRectangle (bounds, 5.0f, 1.0f);
    if (down)
    {
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        g.fillRoundedRectangle (bounds, 5.0f);
    }

    g.setColour (isLit ? yellow : black);
    g.setFont (font());
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}
} // namespace tsh
