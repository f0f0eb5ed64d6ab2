#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace tsh::test
{
/** Runs an X tool (xdotool, xprop) on the current DISPLAY and returns what it printed. */
std::string x11Query (const std::vector<std::string>& command);

/**
    Real input through the X server (xdotool's XTEST events), as a person's mouse and keyboard
    make it: JUCE receives it from its window like any other event. Each call waits for the
    events to be handled.
*/
namespace XInput
{
    /** Clicks at a point of a view, in the view's coordinates. */
    void click (juce::Component& view, juce::Point<int>);
    /** Moves the pointer to a point of a view, in the view's coordinates, and leaves it there. */
    void pointAt (juce::Component& view, juce::Point<int>);
    /** Moves the pointer to a point of the screen. */
    void pointAtScreen (juce::Point<int>);
    /** Presses and releases a key by its X name: "Return", "space", "Tab", "shift+Tab". */
    void key (const std::string& name);
    /** Returns once JUCE has handled what the X server sent it so far, and what that posted. */
    void settle();
} // namespace XInput
} // namespace tsh::test
