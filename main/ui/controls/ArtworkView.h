#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tsh
{
/** An image scaled to fit the view, keeping its proportions; optionally drawn as a template in one colour. */
class ArtworkView final : public juce::Component
{
public:
    ArtworkView();

    void setImage (const juce::Image&, juce::RectanglePlacement = juce::RectanglePlacement::centred);
    void setTemplateColour (std::optional<juce::Colour>);
    const juce::Image& image() const { return picture; }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::Image picture;
    juce::RectanglePlacement placement = juce::RectanglePlacement::centred;
    std::optional<juce::Colour> templateColour;
};
} // namespace tsh
