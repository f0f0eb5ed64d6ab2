/*
 * Reads the desktop's raw interface settings through one settings object and, separately, reduces
 * them to the two choices the window follows. The decision depends on the passed values alone, so
 * values from another source can go through the same rules.
 */
#include "DesktopPreferences.h"
#include "InterfaceSettings.h"

#include <algorithm>
#include <memory>

namespace tsh
{
namespace
{
    bool endsWithIgnoringCase (std::string text, std::string_view suffix)
    {
        std::transform (text.begin(), text.end(), text.begin(),
                        [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
        // The size test comes first because the subtraction would wrap for a text shorter than the
        // suffix. Only the text is lowered, so the suffix must be given in lower case.
        return text.size() >= suffix.size() && text.compare (text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
} // namespace

DesktopPreferences desktopPreferencesFrom (const DesktopInterfaceValues& values)
{
    DesktopPreferences preferences;
    // An absent value counts as animations on.
    preferences.reduceMotion = values.enableAnimations.has_value() && ! *values.enableAnimations;

    // An explicit preference beats the theme's name: "prefer-light" with "Adwaita-dark" gives
    // light. Any other value, "default" included, leaves it to the theme.
    if (values.colorScheme == std::optional<std::string> ("prefer-dark"))
        preferences.darkScheme = true;
    else if (values.colorScheme == std::optional<std::string> ("prefer-light"))
        preferences.darkScheme = false;
    else
        preferences.darkScheme = values.gtkTheme.has_value() && endsWithIgnoringCase (*values.gtkTheme, "-dark");
    return preferences;
}

DesktopInterfaceValues readDesktopInterface (const std::optional<std::filesystem::path>& schemaFolder)
{
    auto settings = openInterfaceSettings (schemaFolder);
    if (! settings)
        return {};

    DesktopInterfaceValues values;
    values.enableAnimations = interfaceBoolean (settings.get(), "enable-animations");
    values.colorScheme = interfaceText (settings.get(), "color-scheme");
    values.gtkTheme = interfaceText (settings.get(), "gtk-theme");
    return values;
}
} // namespace tsh
