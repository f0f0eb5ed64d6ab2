#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace tsh
{
/**
    A row of joined buttons of which exactly one is selected. With the keyboard focus on a
    segment, Left and Right (Up and Down as well) move the focus to the segment beside it and
    select it, as a click does; at either end they do nothing.
*/
class SegmentedPicker final : public juce::Component
{
public:
    SegmentedPicker (const juce::String& title, std::vector<std::string> options);

    void setSelected (const std::string& option);
    std::string selected() const;
    const std::vector<std::string>& options() const { return values; }
    juce::TextButton& segment (size_t index) { return *segments[index]; }

    /** The width the segments need, at most the given limit. */
    int preferredWidth (int limit) const;

    std::function<void (const std::string&)> onChange;

    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void choose (const std::string& option);

    std::vector<std::string> values;
    std::vector<std::unique_ptr<juce::TextButton>> segments;
};
} // namespace tsh
