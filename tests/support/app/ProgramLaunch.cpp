/*
 * Runs a program with a chosen environment and follows it through two descriptors: a pipe with its
 * standard error and a pidfd that tells when it has ended. newUserEnvironment prepares the
 * variables, the constructor starts the child, and exitStatus or end collects it through reap.
 * status stays empty until then, which is how the destructor knows whether a child is left to
 * kill.
 */
#include "ProgramLaunch.h"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tsh::test
{
std::vector<std::string> newUserEnvironment (const std::filesystem::path& folder, const std::vector<std::string>& leftOut)
{
    // Matched as prefixes: the equals sign limits the first to HOME itself, so a variable such as
    // HOMEPAGE stays.
    std::vector<std::string> prefixes{"HOME=", "XDG_", "DBUS_"};
    prefixes.insert (prefixes.end(), leftOut.begin(), leftOut.end());
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string_view variable (*entry);
        if (std::none_of (prefixes.begin(), prefixes.end(), [&] (const auto& prefix) { return variable.starts_with (prefix); }))
            environment.emplace_back (variable);
    }
    for (const auto& [name, path] : {std::pair{"HOME", "home"},
                                     {"XDG_CONFIG_HOME", "home/.config"},
                                     {"XDG_DATA_HOME", "home/.local/share"},
                                     {"XDG_CACHE_HOME", "home/.cache"},
                                     {"XDG_RUNTIME_DIR", "runtime"}})
    {
        std::filesystem::create_directories (folder / path);
        environment.push_back (std::string (name) + "=" + (folder / path).string());
    }
    // The XDG rules want the runtime folder open to its owner alone.
    std::filesystem::permissions (folder / "runtime", std::filesystem::perms::owner_all);
    return environment;
}

Launch::Launch (const std::string& program, const std::vector<std::string>& environment)
{
    int pipeEnds[2];
    // Both ends close on exec; the copy that adddup2 puts on standard error does not, so the child
    // keeps just that one.
    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error ("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*> (program.c_str()), nullptr};
    std::vector<char*> envp;
    for (const auto& entry : environment)
        envp.push_back (const_cast<char*> (entry.c_str()));
    envp.push_back (nullptr);
    const auto error = ::posix_spawn (&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The parent's write end is closed next; while it stayed open, errorText would never meet the
    // end of the pipe.
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);
    errors = pipeEnds[0];
    if (error != 0)
        throw std::runtime_error ("the program did not start");
    ended = static_cast<int> (::syscall (SYS_pidfd_open, child, 0));
}

Launch::~Launch()
{
    if (! status)
        end (SIGKILL);
    ::close (errors);
    ::close (ended);
}

std::optional<int> Launch::exitStatus (std::chrono::milliseconds limit)
{
    pollfd ready{ended, POLLIN, 0};
    // A timeout leaves status empty, so a later call can wait again.
    if (! status && ::poll (&ready, 1, static_cast<int> (limit.count())) == 1)
        reap();
    // A child ended by a signal has no exit code and gives no value.
    return status && WIFEXITED (*status) ? std::optional<int> (WEXITSTATUS (*status)) : std::nullopt;
}

void Launch::end (int signal)
{
    ::kill (child, signal);
    // Waits without a limit, so a signal the child ignores blocks here.
    reap();
}

std::string Launch::errorText() const
{
    std::string text;
    char buffer[4096];
    // Reads until each holder of the write end has closed it, and empties the pipe: a second call
    // returns nothing.
    for (ssize_t n; (n = ::read (errors, buffer, sizeof buffer)) > 0;)
        text.append (buffer, static_cast<size_t> (n));
    return text;
}

void Launch::reap()
{
    int result = 0;
    ::waitpid (child, &result, 0);
    status = result;
}
} // namespace tsh::test
