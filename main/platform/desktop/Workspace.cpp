#include "Workspace.h"
#include "SessionBus.h"
#include "platform/processes/ChildProcess.h"

#include <gio/gio.h>

#include <memory>

namespace tsh
{
namespace
{
    constexpr const char* opener = "/usr/bin/xdg-open";
    constexpr std::chrono::milliseconds fileManagerTimeout{5000};

    bool showItemsOverDBus (const std::filesystem::path& file)
    {
        auto bus = SessionBus::connect();
        if (! bus)
            return false;
        auto uri = std::unique_ptr<gchar, decltype (&g_free)> (g_filename_to_uri (file.c_str(), nullptr, nullptr), &g_free);
        if (uri == nullptr)
            return false;
        const gchar* uris[] = {uri.get(), nullptr};
        return bus->call ({"org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1"},
                          "ShowItems", g_variant_new ("(^ass)", uris, ""), fileManagerTimeout) != nullptr;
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
