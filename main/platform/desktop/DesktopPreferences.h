#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tsh
{
/** The desktop's appearance settings that the window follows. */
struct DesktopPreferences
{
    bool darkScheme = false;
    bool reduceMotion = false;

    bool operator== (const DesktopPreferences&) const = default;
};

/** The raw interface settings as the desktop stores them; absent when unknown. */
struct DesktopInterfaceValues
{
    std::optional<bool> enableAnimations;
    std::optional<std::string> colorScheme; // "default", "prefer-dark", "prefer-light"
    std::optional<std::string> gtkTheme;    // a theme name such as "Adwaita-dark"
};

/**
    Dark when the desktop prefers dark or its GTK theme is a dark variant; reduced motion when
    animations are turned off. Unknown settings give light and full motion.
*/
DesktopPreferences desktopPreferencesFrom (const DesktopInterfaceValues&);

/**
    Reads GSettings "org.gnome.desktop.interface" ("enable-animations", "color-scheme",
    "gtk-theme") from the system's schemas, or from a folder of compiled schemas when one is given.
    A missing schema or key leaves that value unknown.
*/
DesktopInterfaceValues readDesktopInterface (const std::optional<std::filesystem::path>& schemaFolder = std::nullopt);

/** The desktop's preferences as the program starts with them. */
inline DesktopPreferences readDesktopPreferences()
{
    return desktopPreferencesFrom (readDesktopInterface());
}
} // namespace tsh
