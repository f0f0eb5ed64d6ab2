/*
 * Draws one picture inside the view, either as it is or as a shape in a single colour. The target
 * is worked out anew in each paint, so a new size needs no extra step.
 */
#include "ArtworkView.h"
#include "ui/look/HubLookAndFeel.h"

namespace tsh
{
ArtworkView::ArtworkView()
{
    setInterceptsMouseClicks (false, false);
}

void ArtworkView::setImage (const juce::Image& image, juce::RectanglePlacement where)
{
    // Two juce::Image objects are equal when they share the same pixel data, so pixels changed in
    // place do not count as a new image.
    if (image == picture && where == placement)
        return;
    picture = image;
    placement = where;
    repaint();
}

void ArtworkView::setTemplateColour (std::optional<juce::Colour> colour)
{
    templateColour = colour;
    repaint();
}

void ArtworkView::paint (juce::Graphics& g)
{
    if (! picture.isValid())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // With the default placement, a 200 x 100 picture in a 50 x 50 view gets a 50 x 25 target,
    // which stretchToFit then fills exactly.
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
} // namespace tsh
