#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tn::ui
{
/** A view that follows whether its window is the active one, to do work only while it is. */
class WindowActivityListener
{
public:
    virtual ~WindowActivityListener() = default;
    virtual void windowActivityChanged() = 0;
};

/** Tells every listening view inside the window that the window became active or inactive. */
void announceWindowActivity (juce::Component& window);

/** True when the component's window is the active one. */
bool isInActiveWindow (const juce::Component&);
} // namespace tn::ui
