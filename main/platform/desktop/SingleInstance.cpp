/*
 * Decides which launch is the running one and carries a later launch's wish to see the window to
 * it. The constructor tries each folder in turn until claimIn settles the role by file locks; the
 * first launch also binds a socket there. The holder passes that socket to RaiseRequests through
 * serve, while a later launch calls askToRaise, which sends one line and waits for one line back.
 * Both sides derive the same file names from the guarded paths, so they must pass the same paths
 * in the same order.
 */
#include "SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

namespace tsh
{
namespace
{
    constexpr std::string_view raiseRequest = "raise\n", raisedAnswer = "raised\n";

    std::string errorText (int error)
    {
        return std::system_category().message (error);
    }

    /** The same files give the same name in every run (FNV-1a over their absolute paths). */
    std::string nameFor (const std::vector<std::filesystem::path>& guarded)
    {
        // Each path is hashed with a closing zero byte, so "ab", "c" and "a", "bc" give different
        // names.
        std::uint64_t hash = 14695981039346656037ull;
        for (const auto& path : guarded)
        {
            std::error_code ignored;
            const auto absolute = std::filesystem::weakly_canonical (path, ignored).string() + '\0';
            for (const auto byte : absolute)
                hash = (hash ^ static_cast<unsigned char> (byte)) * 1099511628211ull;
        }
        // Sixteen hex digits and the terminator.
        char text[17];
        std::snprintf (text, sizeof text, "%016llx", static_cast<unsigned long long> (hash));
        return std::string ("instance-") + text;
    }

    /**
        The socket's address. A folder deep enough (the settings' own, under a long home) outgrows
        the 108 bytes a unix address holds; the folder's descriptor names it in a few.
    */
    std::optional<sockaddr_un> socketAddress (const std::filesystem::path& folderPath, int folder, const std::string& name)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        auto path = (folderPath / (name + ".socket")).string();
        // The name and ".socket" take 32 characters, so with the slash a folder path of 74
        // characters gives 107 and still fits with its terminator; one of 75 gives 108 and goes
        // through the descriptor. That form works only while this process keeps the folder open.
        if (path.size() >= sizeof address.sun_path)
            path = "/proc/self/fd/" + std::to_string (folder) + "/" + name + ".socket";
        if (path.size() >= sizeof address.sun_path)
            return std::nullopt;
        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        return address;
    }

    // The limit applies to each blocking call on the socket, not to the whole exchange.
    void setTimeouts (int socket, int seconds)
    {
        const timeval limit{seconds, 0};
        ::setsockopt (socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt (socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }

    bool writeAll (int socket, std::string_view bytes)
    {
        while (! bytes.empty())
        {
            // With MSG_NOSIGNAL a peer that has gone gives an error here instead of a SIGPIPE,
            // which would end the program by default. A partial send continues with the rest.
            const auto n = ::send (socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes.remove_prefix (static_cast<size_t> (n));
        }
        return true;
    }

    /** One short line, read until its newline, the peer's end or the socket's time-out. */
    std::string readLine (int socket)
    {
        std::string line;
        char c = 0;
        // The cap bounds what a peer can make us collect. A line cut short by the cap, an error or
        // the peer's end is still returned; callers compare it whole, newline included, so it
        // matches nothing.
        while (line.size() < 64)
        {
            const auto n = ::recv (socket, &c, 1, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            line += c;
            if (c == '\n')
                break;
        }
        return line;
    }

    // Returns the descriptor that holds the lock, or -1 with errno set; closing it releases the
    // lock. The file itself stays behind: were it deleted, a new launch could lock a fresh file of
    // the same name while the old one was still held.
    int lockFile (int folder, const std::string& file, int operation)
    {
        const auto fd = ::openat (folder, file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return -1;
        int result;
        while ((result = ::flock (fd, operation)) != 0 && errno == EINTR)
        {
        }
        if (result != 0)
        {
            // Closing may change errno, and claimIn tells a lock held elsewhere from a real
            // failure by it.
            const auto error = errno;
            ::close (fd);
            errno = error;
            return -1;
        }
        return fd;
    }
} // namespace

SingleInstance::SingleInstance (const std::vector<std::filesystem::path>& folders,
                                const std::vector<std::filesystem::path>& guarded)
    : name (nameFor (guarded))
{
    // A folder where another program holds the lock also ends the search, with the role "later";
    // only a folder where locking fails moves on to the next. If all fail, the role stays
    // unguarded and the last failure is kept.
    for (const auto& candidate : folders)
        if (claimIn (candidate, name))
            return;
}

SingleInstance::~SingleInstance()
{
    // Closing the lock's descriptor lets the next launch become the first.
    for (const auto fd : {listening, lock, folder})
        if (fd >= 0)
            ::close (fd);
}

std::vector<std::filesystem::path> SingleInstance::standardFolders (const std::filesystem::path& fallback)
{
    std::vector<std::filesystem::path> folders;
    if (const auto* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
        folders.push_back (std::filesystem::path (runtime) / "tindle-sounds-hub");
    folders.push_back (fallback);
    return folders;
}

bool SingleInstance::claimIn (const std::filesystem::path& candidate, const std::string& lockName)
{
    // Results are ignored here and for the folder itself, which may already exist; opening it
    // below decides whether it can be used.
    std::error_code ignored;
    std::filesystem::create_directories (candidate.parent_path(), ignored);
    ::mkdir (candidate.c_str(), 0700);
    const auto fd = ::open (candidate.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        failure = "No lock in " + candidate.string() + ": " + errorText (errno);
        return false;
    }

    // Held only while the holder starts listening: whoever gets it next finds the socket ready.
    const auto starting = lockFile (fd, lockName + ".starting", LOCK_EX);
    // Tried without waiting, since its holder keeps it for its whole run; the starting lock before
    // it is waited for, since it is held only briefly.
    const auto held = starting < 0 ? -1 : lockFile (fd, lockName + ".lock", LOCK_EX | LOCK_NB);
    const auto error = errno;
    if (held >= 0 || (starting >= 0 && error == EWOULDBLOCK))
    {
        // Kept open in either role, because the socket's address may have to go through it.
        folder = fd;
        folderPath = candidate;
        // Drops the reasons from folders tried earlier; listen may then set a new one, and the
        // role stays first even so.
        failure.clear();
        lock = held;
        claimed = held >= 0 ? Role::first : Role::later;
        if (claimed == Role::first)
            listen();
        ::close (starting);
        return true;
    }
    failure = "No lock in " + candidate.string() + ": " + errorText (error);
    if (starting >= 0)
        ::close (starting);
    ::close (fd);
    return false;
}

void SingleInstance::listen()
{
    const auto address = socketAddress (folderPath, folder, name);
    if (! address)
    {
        failure = "No room for the socket's address in " + folderPath.string();
        return;
    }
    // Non-blocking, so that accepting a connection that has vanished since poll reported it cannot
    // hang the answering thread.
    listening = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A socket left by a holder that ended is in the way; only the lock's holder removes it.
    ::unlinkat (folder, (name + ".socket").c_str(), 0);
    if (listening < 0 || ::bind (listening, reinterpret_cast<const sockaddr*> (&*address), sizeof *address) != 0 ||
        ::listen (listening, 8) != 0)
    {
        failure = "Later launches cannot reach this one: " + errorText (errno);
        if (listening >= 0)
            ::close (listening);
        listening = -1;
    }
}

bool SingleInstance::askToRaise() const
{
    const auto address = socketAddress (folderPath, folder, name);
    if (claimed != Role::later || ! address)
        return false;
    const auto socket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    // A holder that has stopped answering is not waited for long.
    setTimeouts (socket, 5);
    const auto raised = ::connect (socket, reinterpret_cast<const sockaddr*> (&*address), sizeof *address) == 0 &&
                        writeAll (socket, raiseRequest) && readLine (socket) == raisedAnswer;
    ::close (socket);
    return raised;
}

std::unique_ptr<RaiseRequests> SingleInstance::serve (std::function<void()> raise) const
{
    if (listening < 0)
        return nullptr;
    // The socket is lent, not handed over: SingleInstance closes it, and the thread polls it until
    // RaiseRequests is destroyed.
    return std::make_unique<RaiseRequests> (listening, std::move (raise));
}

RaiseRequests::RaiseRequests (int listeningSocket, std::function<void()> raiseWindow)
    : listening (listeningSocket)
    , wake (::eventfd (0, EFD_CLOEXEC))
    , raise (std::move (raiseWindow))
{
    if (wake < 0)
        throw std::system_error (errno, std::system_category(), "eventfd");
    // Started last, when the members the thread reads are all set.
    thread = std::thread ([this] { answer(); });
}

RaiseRequests::~RaiseRequests()
{
    const std::uint64_t one = 1;
    // Nothing reads the counter back, so the eventfd stays readable and the thread sees it even if
    // it is busy with a request now.
    [[maybe_unused]] const auto written = ::write (wake, &one, sizeof one);
    // Waits for a request in progress, so the raise function must not itself wait for the thread
    // that runs this destructor. The eventfd is closed only afterwards, as the thread still polls
    // it.
    thread.join();
    ::close (wake);
}

void RaiseRequests::answer()
{
    for (;;)
    {
        pollfd ready[2] = {{wake, POLLIN, 0}, {listening, POLLIN, 0}};
        if (::poll (ready, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the socket, so ending wins over launches still waiting to connect.
        if (ready[0].revents != 0)
            return;
        // The accepted socket is a blocking one, which is what lets the time-outs set in answerOne
        // take effect. Connections are handled one at a time, so the raise function never runs
        // twice at once on this thread.
        const auto connection = ::accept4 (listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answerOne (connection);
        ::close (connection);
    }
}

void RaiseRequests::answerOne (int connection) const
{
    // Only this user's own launches may ask; one that never finishes its line is not waited for.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid())
        return;
    setTimeouts (connection, 2);
    if (readLine (connection) != raiseRequest)
        return;
    raise();
    // The result is ignored: the window has been asked for, whether or not the peer is still there
    // to hear it.
    writeAll (connection, raisedAnswer);
}
} // namespace tsh
