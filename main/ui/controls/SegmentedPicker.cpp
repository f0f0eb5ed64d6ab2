/*
 * Builds a joined row with one button per option and keeps the choice in the buttons' toggle
 * states alone. Clicks and arrow keys both go through choose, which ignores the option already
 * selected and otherwise sets the state before it calls onChange; setSelected alone changes the
 * state silently. The values and segments share their order, so one index serves both. Nothing is
 * selected until an option is set or chosen.
 */
#include "SegmentedPicker.h"
#include "ReadingOrderFocus.h"
#include "ui/look/HubLookAndFeel.h"

#include <algorithm>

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
        // A click must leave the state to choose. If the button toggled itself first, selected
        // could already return the clicked option, and choose would return without calling
        // onChange or switching the old segment off.
        button->setClickingTogglesState (false);
        button->setToggleable (true);
        // Of three segments the first joins on its right, the middle one on both sides and the
        // last on its left; a single segment joins on neither.
        int edges = 0;
        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;
        if (i + 1 < values.size())
            edges |= juce::Button::ConnectedOnRight;
        button->setConnectedEdges (edges);
        button->onClick = [this, option = values[i]] { choose (option); };
        addAndMakeVisible (*button);
        segments.push_back (std::move (button));
    }
}

void SegmentedPicker::choose (const std::string& option)
{
    if (option == selected())
        return;
    setSelected (option);
    if (onChange)
        onChange (option);
}

bool SegmentedPicker::keyPressed (const juce::KeyPress& key)
{
    int step = 0;
    if (key == juce::KeyPress::leftKey || key == juce::KeyPress::upKey)
        step = -1;
    else if (key == juce::KeyPress::rightKey || key == juce::KeyPress::downKey)
        step = 1;
    else
        return false;

    const auto focused = std::ranges::find_if (segments, [] (const auto& segment) { return segment->hasKeyboardFocus (false); });
    if (focused == segments.end())
        return false;
    // The next enabled segment that way; past the end the key is used all the same, so that it
    // scrolls nothing that holds the picker.
    for (auto i = (focused - segments.begin()) + step; i >= 0 && i < std::ssize (segments); i += step)
        if (auto& next = *segments[static_cast<size_t> (i)]; next.isEnabled() && next.isVisible())
        {
            next.grabKeyboardFocus();
            choose (values[static_cast<size_t> (i)]);
            break;
        }
    return true;
}

void SegmentedPicker::setSelected (const std::string& option)
{
    // An option that is not among the values switches all segments off, and selected then returns
    // an empty string.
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
    // The 24 added to each label must match the one in resized, or the shares there no longer fit
    // the width asked for here.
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
        // Needs of 40, 60 and 50 in a width of 200 put the right edges at 53, 53 + 80 = 133 and
        // 200. Integer division rounds down, so the last segment runs to the full width and takes
        // up the remainder.
        auto right = i + 1 == segments.size() ? getWidth() : x + getWidth() * needs[i] / std::max (1, total);
        segments[i]->setBounds (x, 0, right - x, getHeight());
        x = right;
    }
}
} // namespace tsh
