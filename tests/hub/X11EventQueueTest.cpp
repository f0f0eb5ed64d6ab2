// Events that Xlib reads into its queue while the program waits for a reply on JUCE's connection
// (the work area, the frame) reach the window all the same: JUCE dispatches only when the
// connection's socket turns readable, so without help they would wait for the next event.
#include "hub/WindowManagerHints.h"
#include "support/MessagePump.h"
#include "support/PrivateScreen.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <xcb/xcb.h>

#include <cstring>
#include <memory>

namespace tsh
{
namespace
{
    /** A window that counts the manager's requests to close it. */
    struct CountingWindow : juce::DocumentWindow
    {
        CountingWindow()
            : juce::DocumentWindow ("Counting", juce::Colours::grey, juce::DocumentWindow::closeButton)
        {
        }
        void closeButtonPressed() override { ++closeRequests; }
        int closeRequests = 0;
    };

    /** Another client of the X server, as a window manager is one. */
    class OtherClient
    {
    public:
        // Before JUCE opens the display: JUCE looks the atoms up only if they exist, and with no
        // window manager nobody has made them yet.
        OtherClient()
            : connection (xcb_connect (nullptr, nullptr), &xcb_disconnect)
            , protocols (intern ("WM_PROTOCOLS"))
            , deleteWindow (intern ("WM_DELETE_WINDOW"))
        {
        }

        /** Asks the window to close as a window manager does (WM_DELETE_WINDOW); returns once the server has sent it. */
        void askToClose (xcb_window_t window)
        {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = protocols;
            event.data.data32[0] = deleteWindow;
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event (connection.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*> (&event));
            sync();
        }

        /** Returns once the server has handled everything asked before, and sent what it made of it. */
        void sync() { std::free (xcb_get_input_focus_reply (connection.get(), xcb_get_input_focus (connection.get()), nullptr)); }

    private:
        xcb_atom_t intern (const char* name)
        {
            auto* reply = xcb_intern_atom_reply (
                connection.get(), xcb_intern_atom (connection.get(), 0, static_cast<uint16_t> (std::strlen (name)), name),
                nullptr);
            const auto atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t> (XCB_ATOM_NONE);
            std::free (reply);
            return atom;
        }

        std::unique_ptr<xcb_connection_t, decltype (&xcb_disconnect)> connection;
        xcb_atom_t protocols, deleteWindow;
    };

    TEST (X11EventQueue, AnEventReadDuringARoundTripReachesTheWindow)
    {
        // First: the screen must be this process's DISPLAY before JUCE opens one, and outlive JUCE's
        // connection, which closes when the tests are done. No window manager: nothing arrives that
        // the test does not ask for.
        static test::PrivateScreen screen;
        OtherClient manager;
        CountingWindow window;
        window.setBounds (100, 100, 300, 200);
        window.setVisible (true);
        ASSERT_NE (window.getPeer(), nullptr);
        window.getPeer()->performAnyPendingRepaintsNow();
        // Everything that opening and painting the window brought is handled.
        manager.sync();
        test::pumpPending();

        // Without help the request would now wait in Xlib's queue for good.
        manager.askToClose (static_cast<xcb_window_t> (reinterpret_cast<uintptr_t> (window.getPeer()->getNativeHandle())));
        ASSERT_FALSE (screenWorkAreas().empty());

        EXPECT_TRUE (test::pumpUntil ([&] { return window.closeRequests == 1; }, std::chrono::seconds (5)))
            << "the request stayed in Xlib's queue";
    }
} // namespace
} // namespace tsh
