#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tsh
{
/** A text as a view draws it itself: the words, their colour and where they go, in the view's coordinates. */
struct DrawnText
{
    juce::String text;
    juce::Colour colour;
    juce::Rectangle<int> area;
};

/** One line of drawn text; its accessibility label is its title, the text when none is set. */
class TextCell final : public juce::Component
{
public:
    TextCell();

    void setText (const juce::String& text, const juce::Font&, juce::Colour,
                  juce::Justification = juce::Justification::centredLeft);
    void setAccessibilityLabel (const juce::String& label) { setTitle (label); }
    /** Long texts wrap onto up to this many lines; one by default. */
    void setMaximumLines (int lines) { maximumLines = lines; }

    const juce::String& text() const { return content; }
    const juce::Font& font() const { return style; }
    juce::Colour textColour() const { return colour; }
    int preferredWidth() const;
    /** The height the text needs at a width, wrapping onto at most the maximum number of lines. */
    int preferredHeight (int width) const;
    /** True when the text does not fit the cell's width. */
    bool clipped() const;

    std::vector<DrawnText> drawnTexts() const;

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::String content;
    juce::Font style;
    juce::Colour colour;
    juce::Justification justification = juce::Justification::centredLeft;
    int maximumLines = 1;
};
} // namespace tsh
