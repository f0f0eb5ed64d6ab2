#include "OpenURIPortal.h"
#include "SessionBus.h"
#include "platform/files/FileDescriptor.h"

#include <gio/gio.h>

#include <fcntl.h>
#include <memory>

namespace tsh
{
namespace
{
    constexpr BusAddress openURI{"org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                 "org.freedesktop.portal.OpenURI"};
    // The method's reply comes as soon as the portal has the request; what it then shows does not delay it.
    constexpr std::chrono::milliseconds portalTimeout{5000};

    GVariant* noOptions()
    {
        return g_variant_new_array (G_VARIANT_TYPE ("{sv}"), nullptr, 0);
    }

    /** OpenFile or OpenDirectory with the file as handle 0; no parent window. */
    bool passFile (const SessionBus& bus, const char* method, int descriptor)
    {
        return bus.callPassingFile (openURI, method, g_variant_new ("(sh@a{sv})", "", 0, noOptions()), descriptor,
                                    portalTimeout) != nullptr;
    }

    bool passURI (const SessionBus& bus, const std::filesystem::path& file)
    {
        auto uri = std::unique_ptr<gchar, decltype (&g_free)> (g_filename_to_uri (file.c_str(), nullptr, nullptr), &g_free);
        return uri != nullptr &&
               bus.call (openURI, "OpenURI", g_variant_new ("(ss@a{sv})", "", uri.get(), noOptions()), portalTimeout) != nullptr;
    }
} // namespace

bool askPortalToOpen (const std::filesystem::path& file, PortalOpening what)
{
    auto bus = SessionBus::connect();
    if (! bus || ! bus->hasOwner (openURI.service))
        return false;
    // A descriptor that names the file without reading it, which is all the portal needs of it.
    FileDescriptor named (::open (file.c_str(), O_PATH | O_CLOEXEC));
    if (what == PortalOpening::folderOfFile)
        return named.get() >= 0 && passFile (*bus, "OpenDirectory", named.get());
    return (named.get() >= 0 && passFile (*bus, "OpenFile", named.get())) || passURI (*bus, file);
}
} // namespace tsh
