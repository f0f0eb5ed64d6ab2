#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tsh
{
/**
    Writes the window's size limits for the window manager, in the screen's pixels: the minimum
    (in the window's units, without the manager's frame) at the scale the window is rendered at,
    and at most the largest work area less the frame, never below that minimum. JUCE writes the
    peer's limits at its own scale alone, without the global one, and takes the frame off in other
    units than the hints': the peer is given limits that make JUCE's own writes come out the same.

    JUCE writes the limits, then, each time it moves or sizes the window itself, writes the place
    and size over them in the same property; they come back only with the next configure event,
    which a manager need not send when nothing changed. Called after every move and size change,
    this keeps them there; without them the manager lets the window shrink below its minimum.
*/
void publishSizeLimits (juce::ComponentPeer&, juce::ComponentBoundsConstrainer& peerLimits, int minimumWidth, int minimumHeight);

/**
    Each connected screen's work area in the window's units, the primary screen's first: the
    screen less what the window manager keeps for panels and docks, as it publishes it on the root
    window (_NET_WORKAREA); the whole screen where it publishes none.
*/
std::vector<juce::Rectangle<int>> screenWorkAreas();
} // namespace tsh
