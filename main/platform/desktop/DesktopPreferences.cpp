#include "DesktopPreferences.h"

#include <gio/gio.h>

#include <algorithm>
#include <memory>

namespace tsh
{
namespace
{
    constexpr const char* interfaceSchema = "org.gnome.desktop.interface";

    struct Unref
    {
        void operator() (GSettingsSchemaSource* p) const { g_settings_schema_source_unref (p); }
        void operator() (GSettingsSchema* p) const { g_settings_schema_unref (p); }
        void operator() (gpointer p) const { g_object_unref (p); }
    };

    bool endsWithIgnoringCase (std::string text, std::string_view suffix)
    {
        std::transform (text.begin(), text.end(), text.begin(),
                        [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
        return text.size() >= suffix.size() && text.compare (text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    /** A text value of the key: plain strings and enumerations (read by their nick) alike. */
    std::optional<std::string> textOf (GSettings* settings, GSettingsSchema* schema, const char* key)
    {
        if (! g_settings_schema_has_key (schema, key))
            return std::nullopt;

        std::unique_ptr<GVariant, decltype (&g_variant_unref)> value (g_settings_get_value (settings, key), g_variant_unref);
        if (! value || ! g_variant_is_of_type (value.get(), G_VARIANT_TYPE_STRING))
            return std::nullopt;
        return std::string (g_variant_get_string (value.get(), nullptr));
    }

    std::optional<bool> booleanOf (GSettings* settings, GSettingsSchema* schema, const char* key)
    {
        if (! g_settings_schema_has_key (schema, key))
            return std::nullopt;

        std::unique_ptr<GVariant, decltype (&g_variant_unref)> value (g_settings_get_value (settings, key), g_variant_unref);
        if (! value || ! g_variant_is_of_type (value.get(), G_VARIANT_TYPE_BOOLEAN))
            return std::nullopt;
        return g_variant_get_boolean (value.get()) != FALSE;
    }
} // namespace

DesktopPreferences desktopPreferencesFrom (const DesktopInterfaceValues& values)
{
    DesktopPreferences preferences;
    preferences.reduceMotion = values.enableAnimations.has_value() && ! *values.enableAnimations;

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
    // Looking the schema up first matters: GSettings aborts the process on an unknown schema.
    std::unique_ptr<GSettingsSchemaSource, Unref> ownSource;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (schemaFolder)
    {
        ownSource.reset (g_settings_schema_source_new_from_directory (schemaFolder->c_str(), nullptr, FALSE, nullptr));
        source = ownSource.get();
    }
    if (source == nullptr)
        return {};

    std::unique_ptr<GSettingsSchema, Unref> schema (g_settings_schema_source_lookup (source, interfaceSchema, TRUE));
    if (! schema)
        return {};

    std::unique_ptr<GSettings, Unref> settings (g_settings_new_full (schema.get(), nullptr, nullptr));
    if (! settings)
        return {};

    DesktopInterfaceValues values;
    values.enableAnimations = booleanOf (settings.get(), schema.get(), "enable-animations");
    values.colorScheme = textOf (settings.get(), schema.get(), "color-scheme");
    values.gtkTheme = textOf (settings.get(), schema.get(), "gtk-theme");
    return values;
}
} // namespace tsh
