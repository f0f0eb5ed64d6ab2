// What WebKit's own processes inherit from this one. WebKit starts its web and network processes
// through GIO's subprocess launcher, letting them inherit every descriptor not marked
// close-on-exec, and opens some without the mark itself (its random source). So this process
// takes the launcher's start call: it marks every descriptor above the standard streams first,
// then starts the process as GIO does. The sockets WebKit means a process to have are handed to
// the launcher by number (g_subprocess_launcher_take_fd), which sets them up in the child
// whatever their mark; nothing else gets through.
#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>

namespace
{
void markDescriptorsCloseOnExec()
{
    if (::close_range (3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        for (int fd = 3; fd < 65536; ++fd)
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);
}

using Spawn = GSubprocess* (*)(GSubprocessLauncher*, const gchar* const*, GError**);

Spawn gioSpawn()
{
    static const auto spawn = reinterpret_cast<Spawn> (::dlsym (RTLD_NEXT, "g_subprocess_launcher_spawnv"));
    return spawn;
}
} // namespace

// Found before GIO's own by the dynamic linker, for WebKit's calls as for this program's.
extern "C" GSubprocess* g_subprocess_launcher_spawnv (GSubprocessLauncher* launcher, const gchar* const* argv, GError** error)
{
    markDescriptorsCloseOnExec();
    auto spawn = gioSpawn();
    if (spawn == nullptr)
    {
        g_set_error_literal (error, G_IO_ERROR, G_IO_ERROR_FAILED, "the subprocess launcher is missing");
        return nullptr;
    }
    return spawn (launcher, argv, error);
}
