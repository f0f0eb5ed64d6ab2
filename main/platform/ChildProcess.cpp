/*
 * Runs one child process to its end and gathers what it wrote. runProcess opens a pipe for each
 * captured stream, spawns the child with its standard streams redirected, closes its own write
 * ends, lets drain read until both pipes end and only then reaps the child. That order matters:
 * waiting first would deadlock with a child blocked on a full pipe. Pipe and SpawnActions release
 * their resources on the early returns too.
 */
#include "ChildProcess.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tsh
{
namespace
{
    std::error_code errorOf (int number) { return { number, std::generic_category() }; }

    /** A pipe whose ends close themselves; both ends are close-on-exec in the parent. */
    struct Pipe
    {
        // An end of -1 is not open: closeEnd skips it and drain does not watch it, so a stream
        // that is not captured needs no special case.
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

        // Resets the descriptor to -1 so that the destructor cannot close the same number again
        // after the system has given it to another file.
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

    // Reads both pipes until each is closed, so neither child stream can fill up and stall it.
    void drain (Pipe& outputPipe, std::string& output, Pipe& errorPipe, std::string& errors)
    {
        std::array<char, 65536> buffer {};
        for (;;)
        {
            std::array<pollfd, 2> watched {};
            std::array<std::pair<Pipe*, std::string*>, 2> sources {};
            nfds_t count = 0;
            for (auto [pipe, text] : { std::pair { &outputPipe, &output }, std::pair { &errorPipe, &errors } })
            {
                if (pipe->readEnd < 0)
                    continue;
                watched[count] = { pipe->readEnd, POLLIN, 0 };
                sources[count] = { pipe, text };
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
                // A hang-up counts as an event here even though only POLLIN was asked for; the
                // read then returns what is left, or 0 at the end, which closes that end.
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
            return { error };
    if (request.captureErrors)
        if (auto error = errorPipe.open())
            return { error };

    SpawnActions spawn;
    auto* actions = &spawn.actions;
    // The actions run in the child in the order they are added. The copies made by dup2 stay open
    // across exec, while the pipe's own descriptors close there.
    posix_spawn_file_actions_addopen (actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (request.captureOutput)
        posix_spawn_file_actions_adddup2 (actions, outputPipe.writeEnd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen (actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // This case wins over captureErrors, so result.errors then stays empty.
    if (request.errorsWithOutput && request.captureOutput)
        posix_spawn_file_actions_adddup2 (actions, outputPipe.writeEnd, STDERR_FILENO);
    else if (request.captureErrors)
        posix_spawn_file_actions_adddup2 (actions, errorPipe.writeEnd, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen (actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The pointers borrow the request's strings, which outlive the spawn call; the list must end
    // with a null pointer.
    std::vector<char*> argv;
    argv.push_back (const_cast<char*> (request.program.c_str()));
    for (const auto& argument : request.arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    // posix_spawn (not posix_spawnp): the program is run from its exact path, never looked up.
    pid_t child = -1;
    if (int failed = ::posix_spawn (&child, request.program.c_str(), actions, nullptr, argv.data(), environ); failed != 0)
        return { errorOf (failed) };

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

    // An exit with code 3 sets exitStatus to 3; a child killed by SIGKILL sets signal to 9 and
    // leaves exitStatus empty, so succeeded() is false.
    if (WIFEXITED (status))
        result.exitStatus = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        result.signal = WTERMSIG (status);
    return result;
}
} // namespace tsh
