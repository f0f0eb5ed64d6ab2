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

#include <cstdarg>

namespace
{
void markDescriptorsCloseOnExec()
{
    if (::close_range (3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        for (int fd = 3; fd < 65536; ++fd)
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);
}

using Open = int (*) (const char*, int, ...);
using OpenAt = int (*) (int, const char*, int, ...);

template <typename Function>
Function next (const char* name)
{
    return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
}

/** The mode argument, present only when the flags create a file. */
mode_t modeOf (int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t> (va_arg (arguments, int)) : 0;
}

// Looked up once as the program starts: a first call may come in a child between fork and exec,
// where the dynamic linker must not be entered.
const auto realOpen = next<Open> ("open");
const auto realOpen64 = next<Open> ("open64");
const auto realOpenAt = next<OpenAt> ("openat");

using Spawn = GSubprocess* (*)(GSubprocessLauncher*, const gchar* const*, GError**);

Spawn gioSpawn()
{
    static const auto spawn = reinterpret_cast<Spawn> (::dlsym (RTLD_NEXT, "g_subprocess_launcher_spawnv"));
    return spawn;
}
} // namespace

// Found before the C library's own by the dynamic linker, for the libraries' calls too.
extern "C" int open (const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const auto mode = modeOf (flags, arguments);
    va_end (arguments);
    return realOpen (path, flags | O_CLOEXEC, mode);
}

extern "C" int open64 (const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const auto mode = modeOf (flags, arguments);
    va_end (arguments);
    return realOpen64 (path, flags | O_CLOEXEC, mode);
}

extern "C" int openat (int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const auto mode = modeOf (flags, arguments);
    va_end (arguments);
    return realOpenAt (folder, path, flags | O_CLOEXEC, mode);
}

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
