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
} // namespace tsh::test
