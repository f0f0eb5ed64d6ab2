/*
 * Runs helper programs as child processes and talks to them through their standard output and the
 * session bus. LineReadingProcess spawns a program and cuts its output into lines.
 * PrivateSessionBus uses it to start a bus daemon and publishes the address it prints in the
 * environment, so it must exist before a StandInService that is to live on that bus. The service
 * reports calls as printed lines, while commands to it travel over the bus through steer.
 */
#include "PrivateSessionBus.h"
#include "platform/desktop/SessionBus.h"

#include <gio/gio.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

extern char** environ;

namespace tsh::test
{
LineReadingProcess::LineReadingProcess (const std::string& program, const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    // Both ends close in the child at exec. The copy that dup2 puts on its standard output does
    // not carry the flag and stays open.
    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
        throw std::system_error (errno, std::generic_category(), "pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*> (program.c_str())};
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);
    const auto error = ::posix_spawn (&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);
    output = pipeEnds[0];
    // posix_spawn returns its error rather than setting errno. The destructor does not run after a
    // throw here, so the read end is closed by hand.
    if (error != 0)
    {
        ::close (output);
        throw std::system_error (error, std::generic_category(), program);
    }
}

LineReadingProcess::~LineReadingProcess()
{
    end (SIGTERM);
    ::close (output);
}

void LineReadingProcess::end (int signal)
{
    // Makes a second call harmless, such as the destructor's after a test has ended the process
    // itself: the pid is already reaped and may belong to another process.
    if (child < 0)
        return;
    ::kill (child, signal);
    ::waitpid (child, nullptr, 0);
    child = -1;
}

std::optional<std::string> LineReadingProcess::nextLine (std::chrono::milliseconds limit)
{
    // One deadline covers the whole line, however many reads it takes to arrive.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        // Text already read is searched before any waiting, so with "a\nb\n" pending two calls
        // give "a" and "b" even if the process has ended by then.
        if (auto end = pending.find ('\n'); end != std::string::npos)
        {
            auto line = pending.substr (0, end);
            pending.erase (0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        pollfd ready{output, POLLIN, 0};
        if (left.count() <= 0 || ::poll (&ready, 1, static_cast<int> (left.count())) <= 0)
            return std::nullopt;
        char buffer[4096];
        const auto n = ::read (output, buffer, sizeof buffer);
        // At end of file, text without a closing newline stays in pending and is not returned.
        if (n <= 0)
            return std::nullopt;
        pending.append (buffer, static_cast<size_t> (n));
    }
}

PrivateSessionBus::PrivateSessionBus()
{
    // With --nofork the daemon stays the process that was spawned, so ending that pid ends the
    // bus. The address goes to descriptor 1, the pipe.
    daemon.emplace ("/usr/bin/dbus-daemon", std::vector<std::string>{"--session", "--nofork", "--nosyslog", "--print-address=1"});
    auto line = daemon->nextLine();
    if (! line || line->empty())
        throw std::runtime_error ("dbus-daemon printed no address");
    busAddress = *line;
    named.emplace ("DBUS_SESSION_BUS_ADDRESS", busAddress);
}

StandInService::StandInService (const std::string& description)
    : name (nlohmann::json::parse (description).at ("name").get<std::string>())
{
    const auto file = folder.write ("service.json", description);
    process.emplace ("/usr/bin/python3",
                     std::vector<std::string>{TSH_TEST_SUPPORT_DIR "/standins/bus_service.py", file.string()});
    // Waiting for this line keeps a test from calling the name before it is owned. No line at all
    // compares unequal too, so a timeout or an early exit also throws.
    if (process->nextLine() != "ready")
        throw std::runtime_error ("the stand-in service did not take its name");
}

std::optional<std::string> StandInService::nextCall (std::chrono::milliseconds limit)
{
    return process->nextLine (limit);
}

void StandInService::emit (const std::string& path, const std::string& interface, const std::string& signal,
                           const std::string& arguments)
{
    steer ("Emit", path, interface, signal, arguments);
}

void StandInService::setReply (const std::string& path, const std::string& interface, const std::string& method,
                               const std::string& reply)
{
    steer ("SetReply", path, interface, method, reply);
}

void StandInService::steer (const char* what, const std::string& path, const std::string& interface, const std::string& member,
                            const std::string& text)
{
    auto bus = SessionBus::connect();
    if (! bus)
        throw std::runtime_error ("no session bus to steer the stand-in on");
    Failure failure;
    const BusAddress control{name.c_str(), "/standin", "org.tindle.StandIn"};
    // Both commands take the same four strings, which is why one method serves them. The call
    // waits for the reply, so the command has been answered when this returns.
    if (! bus->call (control, what, g_variant_new ("(ssss)", path.c_str(), interface.c_str(), member.c_str(), text.c_str()),
                     std::chrono::seconds (10), &failure))
        throw std::runtime_error ("the stand-in refused " + std::string (what) + ": " + failure.reason);
}
} // namespace tsh::test
