#include "Workspace.h"
#include "platform/processes/ChildProcess.h"

#include <gio/gio.h>

#include <memory>

namespace tsh
{
namespace
{
    constexpr const char* opener = "/usr/bin/xdg-open";
    constexpr int fileManagerTimeoutMs = 5000;

    template <typename T>
    struct GObjectDeleter
    {
        void operator() (T* object) const { g_object_unref (object); }
    };

    bool showItemsOverDBus (const std::filesystem::path& file)
    {
        // Without a session bus of the desktop's own there is no file manager to ask, and GLib
        // would try to start a bus itself.
        if (g_getenv ("DBUS_SESSION_BUS_ADDRESS") == nullptr)
            return false;
        GError* error = nullptr;
        std::unique_ptr<GDBusConnection, GObjectDeleter<GDBusConnection>> bus (
            g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, &error));
        if (bus == nullptr)
        {
            g_clear_error (&error);
            return false;
        }
        auto uri = std::unique_ptr<gchar, decltype (&g_free)> (g_filename_to_uri (file.c_str(), nullptr, nullptr), &g_free);
        if (uri == nullptr)
            return false;
        const gchar* uris[] = {uri.get(), nullptr};
        auto* reply =
            g_dbus_connection_call_sync (bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new ("(^ass)", uris, ""), nullptr,
                                         G_DBUS_CALL_FLAGS_NO_AUTO_START, fileManagerTimeoutMs, nullptr, &error);
        if (reply == nullptr)
        {
            g_clear_error (&error);
            return false;
        }
        g_variant_unref (reply);
        return true;
    }
} // namespace

bool openWithDefaultApplication (const std::filesystem::path& file)
{
    return runProcess ({opener, {file.string()}}).succeeded();
}

bool revealInFileManager (const std::filesystem::path& file)
{
    return showItemsOverDBus (file) || openWithDefaultApplication (file.parent_path());
}
} // namespace tsh
