#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/**
    Remembers which control had the keyboard focus when a sheet, panel or popover opened, and gives
    the focus back to it when this ends, if it is still on screen and not behind another sheet.
*/
class FocusReturn
{
public:
    FocusReturn()
        : previous (juce::Component::getCurrentlyFocusedComponent())
    {
    }
    ~FocusReturn()
    {
        if (auto* control = previous.getComponent();
            control != nullptr && control->isShowing() && ! control->isCurrentlyBlockedByAnotherModalComponent())
            control->grabKeyboardFocus();
    }

    FocusReturn (const FocusReturn&) = delete;
    FocusReturn& operator= (const FocusReturn&) = delete;

private:
    juce::Component::SafePointer<juce::Component> previous; // the control may die first; nothing is posted through it
};
} // namespace tsh
