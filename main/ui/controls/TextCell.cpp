/*
 * Measures and paints a text in one font. With a maximum of one line it is drawn directly and
 * shortened with an ellipsis when too wide; with more, preferredHeight, clipped and paint each
 * build a wrapped layout from the same stored text and style, so a change of either needs no cache
 * to be reset. Mouse clicks pass through the cell to what lies beneath it.
 */
#include "TextCell.h"
#include "ui/look/HubLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace tsh
{
TextCell::TextCell()
{
    setInterceptsMouseClicks (false, false);
}

void TextCell::setText (const juce::String& text, const juce::Font& font, juce::Colour textColour, juce::Justification placement)
{
    // Setting the same values again costs no repaint, so a view may call this on each refresh.
    if (text == content && font == style && textColour == colour && placement == justification)
        return;
    content = text;
    style = font;
    colour = textColour;
    justification = placement;
    repaint();
}

int TextCell::preferredWidth() const
{
    return textWidth (style, content);
}

namespace
{
    /** Multi-line texts wrap word by word and are measured and drawn from the same layout. */
    juce::TextLayout wrapped (const juce::String& text, const juce::Font& font, juce::Colour colour, juce::Justification where,
                              int width)
    {
        juce::AttributedString attributed (text);
        attributed.setFont (font);
        attributed.setColour (colour);
        attributed.setJustification (where);
        juce::TextLayout layout;
        layout.createLayout (attributed, static_cast<float> (width));
        return layout;
    }
} // namespace

int TextCell::preferredHeight (int width) const
{
    const auto line = static_cast<int> (std::ceil (style.getHeight()));
    if (maximumLines == 1 || content.isEmpty())
        return line;

    const auto layout = wrapped (content, style, colour, justification, width);
    // A font 15.2 high gives a line of 16, so a text that wraps onto 5 lines with a maximum of 3
    // asks for 48. The maximum must be at least 1, since std::clamp needs its lower bound not to
    // exceed the upper.
    return line * std::clamp (layout.getNumLines(), 1, maximumLines);
}

bool TextCell::clipped() const
{
    if (maximumLines == 1)
        return preferredWidth() > getWidth() || static_cast<int> (std::ceil (style.getHeight())) > getHeight();

    const auto layout = wrapped (content, style, colour, justification, getWidth());
    // Layout heights are fractional while cells have whole pixels, hence the half pixel of
    // tolerance: in a cell 48 high, 48.4 still fits and 48.6 counts as clipped.
    return layout.getNumLines() > maximumLines || layout.getHeight() > static_cast<float> (getHeight()) + 0.5f;
}

std::vector<DrawnText> TextCell::drawnTexts() const
{
    if (content.isEmpty())
        return {};
    // The area is the whole cell, not the tight bounds of the words.
    return {{content, colour, getLocalBounds()}};
}

void TextCell::paint (juce::Graphics& g)
{
    g.setFont (style);
    g.setColour (colour);
    if (maximumLines == 1)
    {
        g.drawText (content, getLocalBounds(), justification, true);
        return;
    }
    // Vertically placed as one block, as a single line would be.
    const auto layout = wrapped (content, style, colour, justification.getOnlyHorizontalFlags(), getWidth());
    auto area = getLocalBounds().toFloat();
    // Without this cap, centring a block taller than the cell would start it above the top edge
    // and cut off its first line; capped, it starts at the top and runs over at the bottom.
    const auto height = std::min (layout.getHeight(), area.getHeight());
    if (justification.testFlags (juce::Justification::verticallyCentred))
        area = area.withSizeKeepingCentre (area.getWidth(), height);
    else if (justification.testFlags (juce::Justification::bottom))
        area = area.removeFromBottom (height);
    layout.draw (g, area);
}

std::unique_ptr<juce::AccessibilityHandler> TextCell::createAccessibilityHandler()
{
    struct Handler final : juce::AccessibilityHandler
    {
        explicit Handler (TextCell& cell)
            : juce::AccessibilityHandler (cell, juce::AccessibilityRole::staticText)
            , owner (cell)
        {
        }
        // Worked out at each request, so a later setText or label change is picked up without a
        // new handler.
        juce::String getTitle() const override { return owner.getTitle().isNotEmpty() ? owner.getTitle() : owner.text(); }
        TextCell& owner;
    };
    return std::make_unique<Handler> (*this);
}
} // namespace tsh
