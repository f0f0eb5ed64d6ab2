#include "XInput.h"
#include "hub/X11EventQueue.h"
#include "platform/processes/ChildProcess.h"
#include "support/MessagePump.h"

namespace tsh::test
{
namespace
{
    std::string toolPath (const std::string& name)
    {
        for (auto* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
            if (juce::File (juce::String (folder) + name).existsAsFile())
                return std::string (folder) + name;
        return "/usr/bin/" + name;
    }
} // namespace

std::string x11Query (const std::vector<std::string>& command)
{
    ProcessRequest request{toolPath (command.front()), {command.begin() + 1, command.end()}, true, false};
    return runProcess (request).output;
}

namespace XInput
{
    void settle()
    {
        // xdotool has returned once the server took the input, so the server has sent the events
        // to the window before it answers a later request: asking for the pointer is such a round
        // trip; what it reads in is dispatched, and then whatever handling it posted.
        juce::Desktop::getMousePosition();
        dispatchEventsReadByRoundTrips();
        pumpPending();
    }

    void click (juce::Component& view, juce::Point<int> where)
    {
        // xdotool counts the screen's pixels; the window counts its own, larger at 2 x.
        const auto screen = juce::Desktop::getInstance().getDisplays().logicalToPhysical (view.localPointToGlobal (where));
        x11Query ({"xdotool", "mousemove", "--sync", std::to_string (screen.x), std::to_string (screen.y), "click", "1"});
        settle();
    }

    void pointAt (juce::Component& view, juce::Point<int> where)
    {
        pointAtScreen (view.localPointToGlobal (where));
    }

    void pointAtScreen (juce::Point<int> screen)
    {
        x11Query ({"xdotool", "mousemove", "--sync", std::to_string (screen.x), std::to_string (screen.y)});
        settle();
    }

    void key (const std::string& name)
    {
        x11Query ({"xdotool", "key", name});
        settle();
    }
} // namespace XInput
} // namespace tsh::test
