#pragma once

namespace juce
{
class ComponentPeer;
}

namespace tsh
{
/**
    Writes the window's size limits for the window manager once more. JUCE writes them, then, each
    time it moves or sizes the window itself, writes the place and size over them in the same
    property; they come back only with the next configure event, which a manager need not send when
    nothing changed. Without them the manager lets the window shrink below its minimum.
*/
void republishSizeLimits (juce::ComponentPeer&);
} // namespace tsh
