#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/**
    Tab order as JUCE reads it (top to bottom, then left to right) but with no default control: a
    click on an empty spot, or a focused control that hides, never hands the keyboard focus to the
    first control of a container, where Return or Space would press a button the user cannot see.
    The focus goes up to the window instead.
*/
class ReadingOrderFocus final : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
};

/**
    Gives the keyboard focus to the first control of a container in reading order, or to the
    container itself when it has none; what a sheet, panel or popover does as it opens.
*/
inline void focusFirstControlIn (juce::Component& container)
{
    if (auto controls = ReadingOrderFocus().getAllComponents (&container); ! controls.empty())
        controls.front()->grabKeyboardFocus();
    else
        container.grabKeyboardFocus();
}

/** The control is reached by Tab only: a click presses it but leaves the keyboard focus where it was. */
inline void focusByTabOnly (juce::Component& control)
{
    control.setMouseClickGrabsKeyboardFocus (false);
}
} // namespace tsh
