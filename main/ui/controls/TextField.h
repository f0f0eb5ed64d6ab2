#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/**
    A one-line text field whose placeholder stays visible while the field is empty, focused or not:
    an empty focused field still says what it is for. The placeholder is also its accessibility label.
*/
class TextField : public juce::TextEditor
{
public:
    TextField();

    void setPlaceholder (const juce::String& text, juce::Colour);
    const juce::String& placeholder() const { return placeholderText; }
    juce::Colour placeholderColour() const { return placeholderTint; }

    /** Where the placeholder is drawn, in the field's coordinates. */
    juce::Rectangle<int> placeholderArea() const;

    void paintOverChildren (juce::Graphics&) override;

private:
    juce::String placeholderText;
    juce::Colour placeholderTint;
};
} // namespace tsh
