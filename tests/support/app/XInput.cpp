#include "XInput.h"
#include "hub/X11EventQueue.h"
#include "platform/processes/ChildProcess.h"
#include "support/MessagePump.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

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

    /**
        A point of a view in the screen's pixels, from where the X server has the view's window and
        the window's own scale: JUCE's idea of where its window is, and of the screens, may lag
        behind the window manager's latest move.
    */
    juce::Point<int> screenPixelOf (juce::Component& view, juce::Point<int> where)
    {
        auto* top = view.getTopLevelComponent();
        auto* peer = top->getPeer();
        const auto fallback = juce::Desktop::getInstance().getDisplays().logicalToPhysical (view.localPointToGlobal (where));
        if (peer == nullptr)
            return fallback;
        std::unique_ptr<xcb_connection_t, decltype (&xcb_disconnect)> connection (xcb_connect (nullptr, nullptr),
                                                                                  &xcb_disconnect);
        if (xcb_connection_has_error (connection.get()) != 0)
            return fallback;
        const auto root = xcb_setup_roots_iterator (xcb_get_setup (connection.get())).data->root;
        const auto window = static_cast<xcb_window_t> (reinterpret_cast<uintptr_t> (peer->getNativeHandle()));
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype (&std::free)> origin (
            xcb_translate_coordinates_reply (connection.get(), xcb_translate_coordinates (connection.get(), window, root, 0, 0),
                                             nullptr),
            &std::free);
        if (origin == nullptr)
            return fallback;
        const auto scale = top->getDesktopScaleFactor() * peer->getPlatformScaleFactor();
        const auto local = top->getLocalPoint (&view, where).toDouble() * scale;
        return juce::Point<int> (origin->dst_x, origin->dst_y) + local.roundToInt();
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
        const auto screen = screenPixelOf (view, where);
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
