#pragma once

#include "EnvironmentChange.h"
#include "TempFolder.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tsh::test
{
/** A child process whose standard output is read a line at a time; killed when this goes. */
class LineReadingProcess
{
public:
    /** Starts the program (a full path) with its arguments; throws when it cannot. */
    LineReadingProcess (const std::string& program, const std::vector<std::string>& arguments);
    ~LineReadingProcess();

    LineReadingProcess (const LineReadingProcess&) = delete;
    LineReadingProcess& operator= (const LineReadingProcess&) = delete;

    /** The next line it prints, without its newline; no value when none comes in time or it ended. */
    std::optional<std::string> nextLine (std::chrono::milliseconds limit = std::chrono::seconds (10));

    /** Ends it with the signal (SIGKILL: as a crash ends it) and waits until it has ended. */
    void end (int signal);

    pid_t pid() const { return child; }

private:
    pid_t child = -1;
    int output = -1;
    std::string pending;
};

/**
    A session bus of the test's own (dbus-daemon), named by DBUS_SESSION_BUS_ADDRESS while this
    lives, for this process and the programs it starts; the address before is given back after.
*/
class PrivateSessionBus
{
public:
    PrivateSessionBus();

    PrivateSessionBus (const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator= (const PrivateSessionBus&) = delete;

    const std::string& address() const { return busAddress; }

private:
    std::optional<LineReadingProcess> daemon;
    std::string busAddress;
    std::optional<EnvironmentChange> named; // goes first: the address before comes back, then the bus ends
};

/**
    A stand-in desktop service on the session bus (tests/support/standins/bus_service.py), made
    from a description in JSON: the name it owns, its objects, interfaces and methods, and each
    method's reply. Returns once it owns the name; each call it receives is a line to read.
*/
class StandInService
{
public:
    explicit StandInService (const std::string& description);

    /** The next call, as a JSON line {"path", "interface", "method", "arguments"}; no value when none comes. */
    std::optional<std::string> nextCall (std::chrono::milliseconds limit = std::chrono::seconds (10));

    /** Makes the service emit a signal (arguments in GVariant text); returns once it went. Throws when the stand-in refuses. */
    void emit (const std::string& path, const std::string& interface, const std::string& signal, const std::string& arguments);
    /** Makes the method answer so (GVariant text, or "error:NAME") from now on, whatever its arguments. */
    void setReply (const std::string& path, const std::string& interface, const std::string& method, const std::string& reply);

private:
    void steer (const char* what, const std::string& path, const std::string& interface, const std::string& name,
                const std::string& text);

    std::string name;
    TempFolder folder;
    std::optional<LineReadingProcess> process;
};
} // namespace tsh::test
