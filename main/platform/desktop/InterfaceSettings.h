#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// GLib's types, declared here so that users need not include GIO.
using GSettings = struct _GSettings;

namespace tsh
{
/** GSettings, released when it goes. */
struct GSettingsDeleter
{
    void operator() (GSettings*) const;
};
using OwnedGSettings = std::unique_ptr<GSettings, GSettingsDeleter>;

/**
    The desktop's interface settings ("org.gnome.desktop.interface"), from the system's schemas or
    from a folder of compiled schemas when one is given; none where the schema is not installed
    (GSettings would end the process on a schema it does not know). Its change notifications come
    in the default GLib context of the thread that opened it.
*/
OwnedGSettings openInterfaceSettings (const std::optional<std::filesystem::path>& schemaFolder = std::nullopt);

/** A key's value of the given type; none when the schema has no such key or it holds another type. */
std::optional<bool> interfaceBoolean (GSettings*, const char* key);
std::optional<std::string> interfaceText (GSettings*, const char* key);
std::optional<unsigned> interfaceUnsigned (GSettings*, const char* key);
} // namespace tsh
