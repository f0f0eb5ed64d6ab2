/*
 * Brings a window to the front and waits for its focus, and lets a newly shown window finish
 * drawing. activate() watches the X server through a second connection, WindowManagerView, while
 * it pumps JUCE's messages, so that the window's own events are handled during the wait. It goes
 * in two steps under one deadline: first the window has to be managed, or viewable where no
 * manager runs, and only then is the focus asked for. When either step runs out of time, the same
 * connection supplies the text of the failure.
 */
#include "WindowActivation.h"
#include "XInput.h"
#include "support/MessagePump.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <sstream>

namespace tsh::test
{
namespace
{
    template <typename Reply>
    using ReplyPtr = std::unique_ptr<Reply, decltype (&std::free)>;

    /** A connection of its own to the DISPLAY, to read what the window manager wrote. */
    class WindowManagerView
    {
    public:
        // xcb_connect returns a connection object even when it fails, so the failure shows only in
        // usable(), which has to be asked before any other method; the object is disconnected in
        // either case.
        WindowManagerView()
            : connection (xcb_connect (nullptr, nullptr), &xcb_disconnect)
        {
        }

        bool usable() const { return xcb_connection_has_error (connection.get()) == 0; }

        /** Whether the manager has taken the window: it sets WM_STATE on the windows it manages. */
        bool manages (xcb_window_t window)
        {
            // The property WM_STATE has a type of the same name, hence the one atom in both
            // places. A window without the property gives a reply of length 0, not an error.
            const auto atom = intern ("WM_STATE");
            ReplyPtr<xcb_get_property_reply_t> reply (
                xcb_get_property_reply (connection.get(), xcb_get_property (connection.get(), 0, window, atom, atom, 0, 2),
                                        nullptr),
                &std::free);
            return reply != nullptr && xcb_get_property_value_length (reply.get()) > 0;
        }

        /** Whether a window manager runs: one announces itself on the root window. */
        bool managerRuns()
        {
            ReplyPtr<xcb_get_property_reply_t> reply (
                xcb_get_property_reply (
                    connection.get(),
                    xcb_get_property (connection.get(), 0, root(), intern ("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
                    nullptr),
                &std::free);
            // The length is in bytes: 4 are one 32-bit window id.
            return reply != nullptr && xcb_get_property_value_length (reply.get()) >= 4;
        }

        /** Whether the window is mapped and all its ancestors too. */
        bool viewable (xcb_window_t window)
        {
            ReplyPtr<xcb_get_window_attributes_reply_t> reply (
                xcb_get_window_attributes_reply (connection.get(), xcb_get_window_attributes (connection.get(), window), nullptr),
                &std::free);
            return reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        }

        /** The window the manager says is active, from the root's _NET_ACTIVE_WINDOW. */
        xcb_window_t activeWindow()
        {
            ReplyPtr<xcb_get_property_reply_t> reply (
                xcb_get_property_reply (
                    connection.get(),
                    xcb_get_property (connection.get(), 0, root(), intern ("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
                    nullptr),
                &std::free);
            // No reply, or one shorter than a window id, reads as 0, the same as "no active
            // window".
            if (reply == nullptr || xcb_get_property_value_length (reply.get()) < 4)
                return 0;
            // The value lies inside the reply's memory, so it is copied out before the reply is
            // freed on return.
            return *static_cast<xcb_window_t*> (xcb_get_property_value (reply.get()));
        }

        xcb_window_t inputFocus()
        {
            ReplyPtr<xcb_get_input_focus_reply_t> reply (
                xcb_get_input_focus_reply (connection.get(), xcb_get_input_focus (connection.get()), nullptr), &std::free);
            return reply != nullptr ? reply->focus : 0;
        }

    private:
        // The root of the first screen in the server's list.
        xcb_window_t root() { return xcb_setup_roots_iterator (xcb_get_setup (connection.get())).data->root; }

        xcb_atom_t intern (const char* name)
        {
            // The 0 (only_if_exists) makes the server create a name it does not know yet, so
            // XCB_ATOM_NONE comes back only when the request itself fails.
            ReplyPtr<xcb_intern_atom_reply_t> reply (
                xcb_intern_atom_reply (connection.get(),
                                       xcb_intern_atom (connection.get(), 0, static_cast<uint16_t> (strlen (name)), name),
                                       nullptr),
                &std::free);
            return reply != nullptr ? reply->atom : static_cast<xcb_atom_t> (XCB_ATOM_NONE);
        }

        std::unique_ptr<xcb_connection_t, decltype (&xcb_disconnect)> connection;
    };

    xcb_window_t nativeWindow (juce::Component& window)
    {
        // A component has a peer only while it is on the desktop; until then the id is 0, which
        // activate() takes as "not ready yet".
        auto* peer = window.getPeer();
        return peer != nullptr ? static_cast<xcb_window_t> (reinterpret_cast<uintptr_t> (peer->getNativeHandle())) : 0;
    }
} // namespace

std::string activate (juce::TopLevelWindow& window, std::chrono::milliseconds limit)
{
    WindowManagerView view;
    if (! view.usable())
        return "no connection to the X server";
    // Both waits share this deadline: if the window is managed after 7 of 10 seconds, 3 are left
    // for the focus.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto left = [&]
    { return std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()); };
    // On a bare X server the window is ready for the focus once it can be seen.
    const bool withManager = view.managerRuns();
    const bool managed = pumpUntil (
        [&]
        {
            // The id is read again at each check, as the window may get its peer only during the
            // wait.
            auto id = nativeWindow (window);
            return id != 0 && (withManager ? view.manages (id) : view.viewable (id));
        },
        left());
    if (managed)
    {
        // The argument asks for the keyboard focus as well. The answer comes back as events, so
        // isActiveWindow() is polled while messages are pumped.
        window.toFront (true);
        if (pumpUntil ([&] { return window.isActiveWindow(); }, left()))
            return {};
    }
    std::ostringstream problem;
    // std::hex stays in force for the window ids that follow; the flags print as 0 or 1.
    problem << "window 0x" << std::hex << nativeWindow (window) << (managed ? " managed" : " not managed")
            << " by the window manager; the active window is 0x" << view.activeWindow() << "; input focus 0x" << view.inputFocus()
            << "; peer focused " << (window.getPeer() != nullptr && window.getPeer()->isFocused()) << "; foreground "
            << juce::Process::isForegroundProcess() << "; focused component "
            << (juce::Component::getCurrentlyFocusedComponent() != nullptr);
    return problem.str();
}

void settleShownWindow (juce::Component& window)
{
    // The order matters: the events have to be dispatched before their repaints are pending, and
    // the last pump handles what the drawing posted.
    XInput::settle();
    if (auto* peer = window.getPeer())
        peer->performAnyPendingRepaintsNow();
    pumpPending();
}
} // namespace tsh::test
