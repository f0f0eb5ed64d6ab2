// Reaches into JUCE's X11 layer and its run loop, as WindowManagerHints.cpp and DesktopScale.cpp do.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's run loop, outside its public headers; it needs the module's own includes above.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "X11EventQueue.h"

namespace tsh
{
void dispatchEventsReadByRoundTrips()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    int queued = 0, connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x->xEventsQueued (display, QueuedAlready);
        connection = x->xConnectionNumber (display);
    }
    // Later, from the message loop: the caller may itself be inside a handler of JUCE's. Should
    // the connection close first, its callback is gone and the call does nothing.
    if (queued > 0)
        juce::MessageManager::callAsync ([connection]
                                         { juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection); });
}
} // namespace tsh
