/*
 * Reads single values from the desktop's interface settings through GSettings without letting a
 * missing schema or key end the process. The opener finds the schema first and creates the
 * settings object from it; the three typed readers then go through one helper, which checks key
 * and type before handing out a value. GLib objects sit in owning pointers, so early returns
 * release them.
 */
#include "InterfaceSettings.h"

#include <gio/gio.h>

namespace tsh
{
namespace
{
    constexpr const char* interfaceSchema = "org.gnome.desktop.interface";

    struct Unref
    {
        void operator() (GSettingsSchemaSource* p) const { g_settings_schema_source_unref (p); }
        void operator() (GSettingsSchema* p) const { g_settings_schema_unref (p); }
        void operator() (GVariant* p) const { g_variant_unref (p); }
    };

    /** The key's value when the schema has the key and the value is of the type; else none. */
    std::unique_ptr<GVariant, Unref> valueOf (GSettings* settings, const char* key, const GVariantType* type)
    {
        GSettingsSchema* schema = nullptr;
        // The property getter hands back a reference of our own, so the schema must be released
        // here.
        g_object_get (settings, "settings-schema", &schema, nullptr);
        std::unique_ptr<GSettingsSchema, Unref> owned (schema);
        if (schema == nullptr || ! g_settings_schema_has_key (schema, key))
            return nullptr;
        // GSettings also ends the process on a key the schema lacks, so the check above must come
        // first.
        std::unique_ptr<GVariant, Unref> value (g_settings_get_value (settings, key));
        if (! value || ! g_variant_is_of_type (value.get(), type))
            return nullptr;
        return value;
    }
} // namespace

void GSettingsDeleter::operator() (GSettings* settings) const
{
    g_object_unref (settings);
}

OwnedGSettings openInterfaceSettings (const std::optional<std::filesystem::path>& schemaFolder)
{
    // Holds a reference of its own in both cases: the folder's source is new, while the default
    // one is only borrowed from GLib and needs an extra ref to balance the unref.
    std::unique_ptr<GSettingsSchemaSource, Unref> source;
    if (schemaFolder)
        source.reset (g_settings_schema_source_new_from_directory (schemaFolder->c_str(), nullptr, FALSE, nullptr));
    else if (auto* shared = g_settings_schema_source_get_default())
        source.reset (g_settings_schema_source_ref (shared));
    if (! source)
        return nullptr;
    // Looked up first: GSettings ends the process on a schema it does not know.
    std::unique_ptr<GSettingsSchema, Unref> schema (g_settings_schema_source_lookup (source.get(), interfaceSchema, TRUE));
    if (! schema)
        return nullptr;
    return OwnedGSettings (g_settings_new_full (schema.get(), nullptr, nullptr));
}

std::optional<bool> interfaceBoolean (GSettings* settings, const char* key)
{
    if (auto value = valueOf (settings, key, G_VARIANT_TYPE_BOOLEAN))
        return g_variant_get_boolean (value.get()) != FALSE;
    return std::nullopt;
}

std::optional<std::string> interfaceText (GSettings* settings, const char* key)
{
    if (auto value = valueOf (settings, key, G_VARIANT_TYPE_STRING))
        return std::string (g_variant_get_string (value.get(), nullptr));
    return std::nullopt;
}

std::optional<unsigned> interfaceUnsigned (GSettings* settings, const char* key)
{
    if (auto value = valueOf (settings, key, G_VARIANT_TYPE_UINT32))
        return g_variant_get_uint32 (value.get());
    return std::nullopt;
}
} // namespace tsh
