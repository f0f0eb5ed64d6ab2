#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/**
    Space presses the focused button, toggle or segment, as Return does for JUCE's buttons. Only
    a control that holds the focus is pressed: with none (after a click on an empty spot) Space
    does nothing. True when it pressed one.
*/
inline bool pressFocusedButtonOnSpace (const juce::KeyPress& key)
{
    if (key != juce::KeyPress (juce::KeyPress::spaceKey))
        return false;
    auto* button = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());
    if (button == nullptr || ! button->isEnabled() || ! button->isShowing() ||
        button->isCurrentlyBlockedByAnotherModalComponent())
        return false;
    button->triggerClick();
    return true;
}
} // namespace tsh
