#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tsh
{
/** Marks a view as an area the mascot keeps clear of; its bounds are reported while it is showing. */
void reserveForHubControls (juce::Component&);

bool isReservedForHubControls (const juce::Component&);

/**
    The bounds of every marked, visible view under the root, in view-tree order (a parent before
    its children, children in their order), in the root's coordinates; then those of the marked
    views the root's window lays over it (a popover), as far as they lie over the root. Views
    inside a scrolled area count only with the part that can be seen; empty rectangles are dropped.
*/
std::vector<juce::Rectangle<double>> reservedAreas (const juce::Component& root);

/**
    Every view whose place, size or visibility can change what reservedAreas answers: the marked
    views under the root and laid over it, shown or not, and every view holding one of them, up
    to the root's window.
*/
std::vector<juce::Component*> viewsHoldingReservedAreas (juce::Component& root);
} // namespace tsh
