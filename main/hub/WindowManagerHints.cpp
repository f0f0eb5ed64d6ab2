// With DesktopScale.cpp the only files that reach into JUCE's X11 layer; X's headers and their
// macros stay here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowManagerHints.h"

namespace tsh
{
void republishSizeLimits (juce::ComponentPeer& peer)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    windowSystem->updateConstraints (static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle())));
    juce::X11Symbols::getInstance()->xFlush (windowSystem->getDisplay());
}
} // namespace tsh
