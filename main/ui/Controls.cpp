/*
 * Implements the small controls the views are built from: drawn text, pictures, a row of joined
 * buttons and a button with a menu. Each control measures itself with the same fonts and wrapping
 * it later paints with, so a layout that asks for a preferred size gets one the drawing fits. The
 * text and picture cells let the mouse through and repaint when new content is set, while the
 * picker and the menu button report to their owner through callbacks that may be left empty.
 */
#include "Controls.h"
#include "HubLookAndFeel.h"

namespace tsh
{
TextCell::TextCell()
{
    // Neither the cell nor its children take clicks, so a click on the text reaches the component
    // beneath it.
    setInterceptsMouseClicks (false, false);
}

void TextCell::setText (const juce::String& text, const juce::Font& font, juce::Colour textColour, juce::Justification placement)
{
    // Callers may set the same text again and again, as in a refresh, without causing a repaint.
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
    // At least one line and at most the maximum: a 13 pixel font that wraps onto 5 lines with a
    // maximum of 3 gives 39.
    return line * std::clamp (layout.getNumLines(), 1, maximumLines);
}

bool TextCell::clipped() const
{
    if (maximumLines == 1)
        return preferredWidth() > getWidth() || static_cast<int> (std::ceil (style.getHeight())) > getHeight();

    const auto layout = wrapped (content, style, colour, justification, getWidth());
    // The half pixel allows for fractional layout heights, which would otherwise count as clipped
    // in a cell sized in whole pixels.
    return layout.getNumLines() > maximumLines || layout.getHeight() > static_cast<float> (getHeight()) + 0.5f;
}

std::vector<DrawnText> TextCell::drawnTexts() const
{
    if (content.isEmpty())
        return {};
    return {{content, colour, getLocalBounds()}};
}

void TextCell::paint (juce::Graphics& g)
{
    g.setFont (style);
    g.setColour (colour);
    if (maximumLines == 1)
    {
        // The last argument ends a text that is too long with an ellipsis.
        g.drawText (content, getLocalBounds(), justification, true);
        return;
    }
    // Vertically placed as one block, as a single line would be.
    const auto layout = wrapped (content, style, colour, justification.getOnlyHorizontalFlags(), getWidth());
    auto area = getLocalBounds().toFloat();
    // A layout taller than the cell is limited to the cell's height, so it starts at the top edge
    // instead of being centred with its first line cut off.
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
        // Worked out at each request, so a screen reader gets the current text even when it
        // changed after the handler was made.
        juce::String getTitle() const override { return owner.getTitle().isNotEmpty() ? owner.getTitle() : owner.text(); }
        TextCell& owner;
    };
    return std::make_unique<Handler> (*this);
}

ArtworkView::ArtworkView()
{
    setInterceptsMouseClicks (false, false);
}

void ArtworkView::setImage (const juce::Image& image, juce::RectanglePlacement where)
{
    // Two images are equal when they share the same pixel data; the pixels are not compared.
    // Drawing into the image already shown therefore needs a repaint of its own.
    if (image == picture && where == placement)
        return;
    picture = image;
    placement = where;
    repaint();
}

void ArtworkView::setTemplateColour (std::optional<juce::Colour> colour)
{
    // No value brings back the picture's own colours.
    templateColour = colour;
    repaint();
}

void ArtworkView::paint (juce::Graphics& g)
{
    if (! picture.isValid())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The target already has the picture's proportions, so stretching into it below distorts
    // nothing: with centred placement, a 200 by 100 picture in a 100 by 100 view gets a 100 by 50
    // target at y 25.
    auto target = placement.appliedTo (picture.getBounds().toFloat(), getLocalBounds().toFloat());
    if (templateColour)
    {
        // A template image keeps only its shape, filled with the text colour.
        g.setColour (*templateColour);
        g.drawImage (picture, target, juce::RectanglePlacement::stretchToFit, true);
    }
    else
    {
        g.drawImage (picture, target, juce::RectanglePlacement::stretchToFit);
    }
}

std::unique_ptr<juce::AccessibilityHandler> ArtworkView::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}

SegmentedPicker::SegmentedPicker (const juce::String& title, std::vector<std::string> options)
    : values (std::move (options))
{
    setTitle (title);
    // Keeps the segments together as one group when the keyboard focus moves through the window.
    setFocusContainerType (FocusContainerType::focusContainer);

    for (size_t i = 0; i < values.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton> (values[i]);
        focusByTabOnly (*button);
        // A click must not flip the button by itself, or clicking the selected segment would
        // switch it off; setSelected alone changes the states.
        button->setClickingTogglesState (false);
        button->setToggleable (true);
        // Of three segments the first is joined on its right, the middle one on both sides and the
        // last on its left; a single segment keeps all its round corners.
        int edges = 0;
        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;
        if (i + 1 < values.size())
            edges |= juce::Button::ConnectedOnRight;
        button->setConnectedEdges (edges);
        button->onClick = [this, option = values[i]]
        {
            if (option == selected())
                return;
            // Done before the callback, so that a listener that calls selected() already gets the
            // new option.
            setSelected (option);
            if (onChange)
                onChange (option);
        };
        addAndMakeVisible (*button);
        segments.push_back (std::move (button));
    }
}

void SegmentedPicker::setSelected (const std::string& option)
{
    // Sets every segment, which clears the previous choice; an option that is not in the list
    // leaves none selected. No notification is sent, so a call from code does not run onChange.
    for (size_t i = 0; i < values.size(); ++i)
        segments[i]->setToggleState (values[i] == option, juce::dontSendNotification);
}

std::string SegmentedPicker::selected() const
{
    for (size_t i = 0; i < values.size(); ++i)
        if (segments[i]->getToggleState())
            return values[i];
    return {};
}

int SegmentedPicker::preferredWidth (int limit) const
{
    int width = 0;
    // The 24 pixels of room around each label must stay the same as in resized(), which shares out
    // the width by these needs.
    for (const auto& value : values)
        width += textWidth (TextStyle::control(), value) + 24;
    return std::min (width, limit);
}

void SegmentedPicker::resized()
{
    // Segments share the width in proportion to what their labels need.
    std::vector<int> needs;
    int total = 0;
    for (const auto& value : values)
        total += needs.emplace_back (textWidth (TextStyle::control(), value) + 24);

    int x = 0;
    for (size_t i = 0; i < segments.size(); ++i)
    {
        // The last segment takes what rounding leaves over: three equal needs in a width of 100
        // give 33, 33 and 34, with no gap at the right edge.
        auto right = i + 1 == segments.size() ? getWidth() : x + getWidth() * needs[i] / std::max (1, total);
        segments[i]->setBounds (x, 0, right - x, getHeight());
        x = right;
    }
}

MenuButton::MenuButton (const juce::String& title)
    : juce::TextButton (title)
{
    focusByTabOnly (*this);
}

int MenuButton::preferredWidth() const
{
    // The painting uses 10 pixels at each side and 9 for the arrow; the other 5 keep the title
    // clear of the arrow.
    return textWidth (TextStyle::control(), getButtonText()) + 34;
}

void MenuButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    // Only the background comes from the look and feel; the title is drawn here, left aligned, to
    // leave room for the arrow.
    lf.drawButtonBackground (g, *this, findColour (buttonColourId), highlighted, down);

    auto area = getLocalBounds().reduced (10, 0);
    auto arrow = area.removeFromRight (9).toFloat();
    g.setColour (findColour (textColourOffId));
    g.setFont (TextStyle::control());
    g.drawText (getButtonText(), area, juce::Justification::centredLeft, false);

    juce::Path chevron;
    const auto cy = arrow.getCentreY();
    chevron.startNewSubPath (arrow.getX(), cy - 2.0f);
    chevron.lineTo (arrow.getCentreX(), cy + 2.5f);
    chevron.lineTo (arrow.getRight(), cy - 2.0f);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void MenuButton::clicked()
{
    if (! menu)
        return;
    // The menu is built anew for each click, so it can show the current state. The call returns
    // before a choice is made and passes no callback, so the items have to carry their own
    // actions.
    menu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}
} // namespace tsh
