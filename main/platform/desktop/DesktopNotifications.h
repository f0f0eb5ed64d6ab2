#pragma once

#include "platform/threads/MessageThread.h"

#include <functional>
#include <memory>
#include <string>

namespace tsh
{
/**
    Notifications on the desktop: the XDG desktop portal's Notification where a portal takes them,
    else the notification daemon (org.freedesktop.Notifications); with neither, nothing, as a
    desktop without notifications expects. The bus is spoken to on a thread of its own, with a
    GLib main context of its own where the activations arrive, so posting returns at once.
*/
class DesktopNotifications
{
public:
    /** activated: the user activated one of ours (its default action); called on the message thread while this lives. */
    explicit DesktopNotifications (std::function<void()> activated);
    ~DesktopNotifications();

    DesktopNotifications (const DesktopNotifications&) = delete;
    DesktopNotifications& operator= (const DesktopNotifications&) = delete;

    /** Shows a notification with the title and the text; returns at once. */
    void post (const std::string& title, const std::string& body);

private:
    struct Worker;

    LifetimeGuard lifetime;
    std::unique_ptr<Worker> worker; // last: its thread ends before the guard goes
};
} // namespace tsh
