#pragma once

namespace tsh
{
/**
    For a round trip on JUCE's X connection made outside JUCE's own event dispatch: while Xlib
    waits for a reply it moves every event that arrived meanwhile into its queue, where JUCE, which
    dispatches only when the connection's socket turns readable, leaves them until some later event
    arrives (a focus change could wait for the next mouse move). Posts their dispatch when the
    queue holds any.
*/
void dispatchEventsReadByRoundTrips();
} // namespace tsh
