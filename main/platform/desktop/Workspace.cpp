#include "Workspace.h"
#include "OpenURIPortal.h"
#include "SessionBus.h"
#include "platform/processes/ChildProcess.h"

#include <gio/gio.h>

#include <memory>

namespace tsh
{
namespace
{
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

    /**
        The opener runs the handler itself where it knows no desktop to ask, and waits for it; so
        it is started apart from this program, and only whether it started counts.
    */
    bool startOpener (const std::filesystem::path& target, const WorkspaceTools& tools)
    {
        return ! startDetachedProcess (tools.opener, {target.string()});
    }
} // namespace

bool openWithDefaultApplication (const std::filesystem::path& file, const WorkspaceTools& tools)
{
    return askPortalToOpen (file, PortalOpening::file) || startOpener (file, tools);
}

bool revealInFileManager (const std::filesystem::path& file, const WorkspaceTools& tools)
{
    return showItemsOverDBus (file) || askPortalToOpen (file, PortalOpening::folderOfFile) ||
           startOpener (file.parent_path(), tools);
}
} // namespace tsh
