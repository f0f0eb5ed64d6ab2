#include "ChildProcess.h"

#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tsh
{
namespace
{
    std::error_code errorOf (int number)
    {
        return {number, std::generic_category()};
    }

    /** A pipe whose ends close themselves; both ends are close-on-exec in the parent. */
    struct Pipe
    {
        int readEnd = -1, writeEnd = -1;

        std::error_code open()
        {
            int ends[2];
            if (::pipe2 (ends, O_CLOEXEC) != 0)
                return errorOf (errno);
            readEnd = ends[0];
            writeEnd = ends[1];
            return {};
        }

        static void closeEnd (int& fd)
        {
            if (fd >= 0)
                ::close (fd);
            fd = -1;
        }

        ~Pipe()
        {
            closeEnd (readEnd);
            closeEnd (writeEnd);
        }
    };

    struct SpawnActions
    {
        posix_spawn_file_actions_t actions;
        SpawnActions() { posix_spawn_file_actions_init (&actions); }
        ~SpawnActions() { posix_spawn_file_actions_destroy (&actions); }
    };

    /** The argument vector: the program, its arguments, and the closing null. Points into the strings given. */
    std::vector<char*> argumentVector (const std::string& program, const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;
        argv.push_back (const_cast<char*> (program.c_str()));
        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));
        argv.push_back (nullptr);
        return argv;
    }

    /** Reads the error a child wrote before it could exec; 0 when the pipe closed empty (the exec succeeded). */
    int readExecError (Pipe& execStatus)
    {
        Pipe::closeEnd (execStatus.writeEnd);
        int error = 0;
        ssize_t got;
        while ((got = ::read (execStatus.readEnd, &error, sizeof (error))) < 0 && errno == EINTR)
        {
        }
        return got == static_cast<ssize_t> (sizeof (error)) ? error : 0;
    }

    /** The highest descriptor number a loop over all of them needs to reach. */
    int descriptorLimit()
    {
        rlimit descriptors{};
        return ::getrlimit (RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur < 65536
                   ? static_cast<int> (descriptors.rlim_cur)
                   : 65536;
    }

    /** Between fork and exec: every descriptor above the standard streams closes at the exec. */
    void closeAtExecFrom3 (int limit)
    {
        if (::close_range (3, UINT_MAX, CLOSE_RANGE_CLOEXEC) != 0)
            for (int fd = 3; fd < limit; ++fd)
                ::fcntl (fd, F_SETFD, FD_CLOEXEC);
    }

    /**
        In the grandchild of a detached start, between fork and exec (only what is safe there): the
        standard streams on /dev/null, every other descriptor closed at exec (the exec status pipe's
        too, which is how the parent learns the exec succeeded), default signal handling.
    */
    [[noreturn]] void execDetached (const char* program, char* const* argv, int statusFd, int highest)
    {
        const int nullFd = ::open ("/dev/null", O_RDWR);
        bool ready = nullFd >= 0 && ::dup2 (nullFd, STDIN_FILENO) >= 0 && ::dup2 (nullFd, STDOUT_FILENO) >= 0 &&
                     ::dup2 (nullFd, STDERR_FILENO) >= 0;
        if (ready)
            closeAtExecFrom3 (highest);
        struct sigaction defaults = {};
        defaults.sa_handler = SIG_DFL;
        for (int number = 1; number < NSIG; ++number)
            ::sigaction (number, &defaults, nullptr); // fails harmlessly for SIGKILL, SIGSTOP and unused numbers
        sigset_t none;
        sigemptyset (&none);
        ::sigprocmask (SIG_SETMASK, &none, nullptr);
        if (ready)
            ::execve (program, argv, environ);
        const int error = errno;
        (void)! ::write (statusFd, &error, sizeof (error));
        ::_exit (127);
    }

    /**
        Starts the program as posix_spawn does with these descriptors (-1: /dev/null), in a child
        that may write no file larger than the limit. posix_spawn cannot set a limit, and a limit
        set on the child after it started would come too late; so this forks, and the child does
        only what is safe between fork and exec. Returns the launch error, or nothing.
    */
    std::error_code spawnWithFileLimit (pid_t& child, const std::string& program, char* const* argv, int outputFd, int errorFd,
                                        uint64_t largestFile)
    {
        Pipe execStatus; // the child's exec error, if any; closed by a successful exec
        if (auto error = execStatus.open())
            return error;
        const int highest = descriptorLimit();

        child = ::fork();
        if (child < 0)
            return errorOf (errno);
        if (child == 0)
        {
            int nullFd = ::open ("/dev/null", O_RDWR);
            const rlimit limit{largestFile, largestFile};
            bool ready = nullFd >= 0 && ::dup2 (nullFd, STDIN_FILENO) >= 0 &&
                         ::dup2 (outputFd >= 0 ? outputFd : nullFd, STDOUT_FILENO) >= 0 &&
                         ::dup2 (errorFd >= 0 ? errorFd : nullFd, STDERR_FILENO) >= 0 &&
                         ::setrlimit (RLIMIT_FSIZE, &limit) == 0
                         // Ignored, a write beyond the limit fails instead of killing the tool with a core dump.
                         && ::signal (SIGXFSZ, SIG_IGN) != SIG_ERR;
            // Nothing but the standard streams reaches the tool; the exec status pipe stays
            // open until the exec itself.
            closeAtExecFrom3 (highest);
            if (ready)
                ::execve (program.c_str(), argv, environ);
            const int error = errno;
            (void)! ::write (execStatus.writeEnd, &error, sizeof (error));
            ::_exit (127);
        }

        const int error = readExecError (execStatus);
        if (error == 0)
            return {};

        int status = 0;
        while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
        {
        }
        return errorOf (error);
    }

    // Reads both pipes until each is closed, so neither child stream can fill up and stall it.
    void drain (Pipe& outputPipe, std::string& output, Pipe& errorPipe, std::string& errors)
    {
        std::array<char, 65536> buffer{};
        for (;;)
        {
            std::array<pollfd, 2> watched{};
            std::array<std::pair<Pipe*, std::string*>, 2> sources{};
            nfds_t count = 0;
            for (auto [pipe, text] : {std::pair{&outputPipe, &output}, std::pair{&errorPipe, &errors}})
            {
                if (pipe->readEnd < 0)
                    continue;
                watched[count] = {pipe->readEnd, POLLIN, 0};
                sources[count] = {pipe, text};
                ++count;
            }
            if (count == 0)
                return;

            if (::poll (watched.data(), count, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }

            for (nfds_t i = 0; i < count; ++i)
            {
                if (watched[i].revents == 0)
                    continue;
                auto got = ::read (watched[i].fd, buffer.data(), buffer.size());
                if (got > 0)
                    sources[i].second->append (buffer.data(), static_cast<size_t> (got));
                else if (got == 0 || errno != EINTR)
                    Pipe::closeEnd (sources[i].first->readEnd);
            }
        }
    }
} // namespace

ProcessResult runProcess (const ProcessRequest& request)
{
    ProcessResult result;

    Pipe outputPipe, errorPipe;
    if (request.captureOutput)
        if (auto error = outputPipe.open())
            return {error};
    if (request.captureErrors)
        if (auto error = errorPipe.open())
            return {error};

    SpawnActions spawn;
    auto* actions = &spawn.actions;
    posix_spawn_file_actions_addopen (actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (request.captureOutput)
        posix_spawn_file_actions_adddup2 (actions, outputPipe.writeEnd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen (actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (request.errorsWithOutput && request.captureOutput)
        posix_spawn_file_actions_adddup2 (actions, outputPipe.writeEnd, STDERR_FILENO);
    else if (request.captureErrors)
        posix_spawn_file_actions_adddup2 (actions, errorPipe.writeEnd, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen (actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Whatever the program holds without close-on-exec (libraries' own descriptors) stays here.
    posix_spawn_file_actions_addclosefrom_np (actions, 3);

    auto argv = argumentVector (request.program, request.arguments);

    // posix_spawn (not posix_spawnp): the program is run from its exact path, never looked up.
    pid_t child = -1;
    if (request.largestFileWritten)
    {
        const int outputFd = request.captureOutput ? outputPipe.writeEnd : -1;
        const int errorFd = request.errorsWithOutput && request.captureOutput ? outputPipe.writeEnd
                            : request.captureErrors                           ? errorPipe.writeEnd
                                                                              : -1;
        if (auto failed =
                spawnWithFileLimit (child, request.program, argv.data(), outputFd, errorFd, *request.largestFileWritten))
            return {failed};
    }
    else if (int failed = ::posix_spawn (&child, request.program.c_str(), actions, nullptr, argv.data(), environ); failed != 0)
        return {errorOf (failed)};

    // The parent's copies of the write ends must close, or the reads below never see the end.
    Pipe::closeEnd (outputPipe.writeEnd);
    Pipe::closeEnd (errorPipe.writeEnd);
    drain (outputPipe, result.output, errorPipe, result.errors);

    int status = 0;
    while (::waitpid (child, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            result.launchError = errorOf (errno);
            return result;
        }
    }

    if (WIFEXITED (status))
        result.exitStatus = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        result.signal = WTERMSIG (status);
    return result;
}

RunningProcess::~RunningProcess()
{
    if (pid <= 0)
        return;
    ::kill (pid, SIGKILL);
    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

bool RunningProcess::waitForExit (std::chrono::milliseconds limit)
{
    if (pid <= 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        int status = 0;
        auto reaped = ::waitpid (pid, &status, WNOHANG);
        if (reaped == pid || (reaped < 0 && errno != EINTR))
        {
            pid = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

ConnectedProcess startConnectedProcess (const std::string& program, const std::vector<std::string>& arguments)
{
    int ends[2];
    if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return {errorOf (errno)};
    FileDescriptor ours (ends[0]), theirs (ends[1]);

    // dup2 clears close-on-exec on the copies, so only the child's end reaches the program.
    SpawnActions spawn;
    posix_spawn_file_actions_adddup2 (&spawn.actions, theirs.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2 (&spawn.actions, theirs.get(), STDOUT_FILENO);
    // Its own socket and the standard error are all the helper inherits, whatever else is open here.
    posix_spawn_file_actions_addclosefrom_np (&spawn.actions, 3);

    auto argv = argumentVector (program, arguments);
    pid_t child = -1;
    if (int failed = ::posix_spawn (&child, program.c_str(), &spawn.actions, nullptr, argv.data(), environ); failed != 0)
        return {errorOf (failed)};

    ConnectedProcess started;
    started.process.emplace (child);
    started.channel = std::move (ours);
    return started;
}

std::error_code startDetachedProcess (const std::string& program, const std::vector<std::string>& arguments)
{
    Pipe execStatus; // the grandchild's exec error, if any; closed by a successful exec
    if (auto error = execStatus.open())
        return error;
    auto argv = argumentVector (program, arguments);
    const int highest = descriptorLimit();

    // Forked twice: the middle child starts a session and the program in it, then ends at once, so
    // the program is nobody's child here and is reaped by the system, not by us.
    const pid_t middle = ::fork();
    if (middle < 0)
        return errorOf (errno);
    if (middle == 0)
    {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
            execDetached (program.c_str(), argv.data(), execStatus.writeEnd, highest);
        if (grandchild < 0)
        {
            const int error = errno;
            (void)! ::write (execStatus.writeEnd, &error, sizeof (error));
        }
        ::_exit (0);
    }

    const int error = readExecError (execStatus);
    int status = 0;
    while (::waitpid (middle, &status, 0) < 0 && errno == EINTR)
    {
    }
    return error == 0 ? std::error_code{} : errorOf (error);
}
} // namespace tsh
