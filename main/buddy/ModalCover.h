#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tn::ui
{
/**
    What covers a view: a sheet, an alert, a popover or a menu shown modally. Every one of them
    enters JUCE's modal state, so the modal stack is the one place that knows one is up, whichever
    part of the program showed it. Message thread only.
*/

/** Marks a modally shown component that leaves the mascot running beside it: the mascot's own settings popover. */
void letMascotRunBeside (juce::Component&);

/** The front-most modal component that covers the view and stops the mascot; none while nothing does. */
juce::Component* coveringModal (const juce::Component& view);
} // namespace tn::ui
