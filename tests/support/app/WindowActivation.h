#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <string>

namespace tsh::test
{
/**
    Brings a window to the front and waits until it holds the keyboard focus, as a person's click
    on it would. A window manager ignores a request to activate a window it does not manage yet, so
    the request is made once the manager has taken the window (its WM_STATE is set), or, with no
    manager, once the window can be seen. Empty when the window became active; else what the X
    server showed of it.
*/
std::string activate (juce::TopLevelWindow& window, std::chrono::milliseconds limit = std::chrono::seconds (10));

/**
    Returns once the window has handled everything the X server sent it so far (its mapping, its
    exposure) and drawn what that asked for: a round trip on JUCE's connection reads the events in,
    they are dispatched, and the pending repaints are done.
*/
void settleShownWindow (juce::Component& window);
} // namespace tsh::test
