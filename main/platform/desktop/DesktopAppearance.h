#pragma once

#include "DesktopPreferences.h"
#include "platform/threads/MessageThread.h"
#include "platform/threads/Published.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace tsh
{
/** Where the desktop's appearance is followed from. */
enum class AppearanceSource
{
    starting, // not decided yet: the start value holds
    portal,   // the XDG desktop portal's Settings, GSettings or XSETTINGS for what it does not answer
    gsettings,
    xsettings, // the X server's settings manager, or one that comes later
    none,      // nothing to follow: the start value holds for the whole run
};

/**
    Follows the desktop's colour scheme and reduced-motion setting while the program runs: the XDG
    desktop portal's Settings where a portal answers on the session bus, else GSettings' change
    notification on "org.gnome.desktop.interface", else the XSETTINGS manager on the X display
    (where GSettings has not the desktop's schema, as on a bare window manager). Everything that can wait (the bus, the portal's
    answers, the settings' file monitor) happens on a thread of its own, so making this costs the
    message thread nothing; what it learns reaches the message thread through a lifetime guard.
*/
class DesktopAppearance
{
public:
    /**
        Reads GSettings' values as readDesktopPreferences does, waiting for that read alone, and
        starts following; the portal is asked afterwards, off the message thread. A schema folder
        stands in for the system's compiled schemas (tests).
    */
    explicit DesktopAppearance (std::optional<std::filesystem::path> schemaFolder = std::nullopt);
    ~DesktopAppearance();

    DesktopAppearance (const DesktopAppearance&) = delete;
    DesktopAppearance& operator= (const DesktopAppearance&) = delete;

    /** The start value at once; set again only when a setting changes what the window shows. */
    Published<DesktopPreferences> preferences;
    /** Set once, when the follower has read the first values and knows what it follows. */
    Published<AppearanceSource> source{AppearanceSource::starting};

private:
    struct Follower;

    LifetimeGuard lifetime;
    std::unique_ptr<Follower> follower; // last: its thread ends before the rest goes
};
} // namespace tsh
