#include "SegmentedPicker.h"
#include "ReadingOrderFocus.h"
#include "ui/look/HubLookAndFeel.h"

namespace tsh
{
SegmentedPicker::SegmentedPicker (const juce::String& title, std::vector<std::string> options)
    : values (std::move (options))
{
    setTitle (title);
    setFocusContainerType (FocusContainerType::focusContainer);

    for (size_t i = 0; i < values.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton> (values[i]);
        focusByTabOnly (*button);
        button->setClickingTogglesState (false);
        button->setToggleable (true);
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
        auto right = i + 1 == segments.size() ? getWidth() : x + getWidth() * needs[i] / std::max (1, total);
        segments[i]->setBounds (x, 0, right - x, getHeight());
        x = right;
    }
}
} // namespace tsh
