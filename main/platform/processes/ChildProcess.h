#pragma once

#include "platform/files/FileDescriptor.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace tsh
{
/** One run of a system tool: a program at a fixed path and its arguments, never through a shell. */
struct ProcessRequest
{
    std::string program;                // absolute path of the executable
    std::vector<std::string> arguments; // without the program itself
    bool captureOutput = false;         // collect standard output, else it goes to /dev/null
    bool captureErrors = false;         // collect standard error, else it goes to /dev/null
    bool errorsWithOutput = false;      // standard error into the output's own pipe, in order (with captureOutput)
    // The largest file the program may write; a write beyond it fails (EFBIG) and the program
    // goes on to fail by itself. No limit when absent.
    std::optional<uint64_t> largestFileWritten;
};

/** How a run ended: the launch error, or the exit status (and what was captured). */
struct ProcessResult
{
    std::error_code launchError;   // set when the program could not be started
    std::optional<int> exitStatus; // set when it exited normally
    std::optional<int> signal;     // set when a signal ended it
    std::string output;
    std::string errors;

    bool launched() const { return ! launchError; }
    bool succeeded() const { return exitStatus == 0; }
};

/**
    Starts the program with the request's argument vector, standard input from /dev/null, no
    other descriptor of this process but its standard streams, and the program's environment, and
    waits for it to end. Blocks the calling thread.
*/
ProcessResult runProcess (const ProcessRequest&);

/** A child that runs on beside this process. When this goes, a child still running is killed, and reaped. */
class RunningProcess
{
public:
    explicit RunningProcess (pid_t child)
        : pid (child)
    {
    }
    ~RunningProcess();
    RunningProcess (RunningProcess&& other) noexcept
        : pid (std::exchange (other.pid, -1))
    {
    }
    RunningProcess& operator= (RunningProcess&& other) noexcept
    {
        std::swap (pid, other.pid); // the other ends what this held
        return *this;
    }
    RunningProcess (const RunningProcess&) = delete;
    RunningProcess& operator= (const RunningProcess&) = delete;

    pid_t id() const { return pid; }

    /** Waits up to the limit for the child to end by itself; true when it has (it is reaped then). Blocks. */
    bool waitForExit (std::chrono::milliseconds limit);

private:
    pid_t pid;
};

/** A started child and this side of the socket pair that is its standard input and output. */
struct ConnectedProcess
{
    std::error_code launchError; // set when the program could not be started; nothing else is then
    std::optional<RunningProcess> process;
    FileDescriptor channel{-1};

    bool launched() const { return ! launchError; }
};

/**
    Starts the program (from its exact path, never through a shell) with one end of a new stream
    socket pair as its standard input and output; its standard error is this process's, and it
    gets no other descriptor of this process. Returns at once.
*/
ConnectedProcess startConnectedProcess (const std::string& program, const std::vector<std::string>& arguments);

/**
    Starts the program (from its exact path, never through a shell) apart from this process: not
    as its child but its child's, in a session of its own, with /dev/null as its standard input,
    output and errors, no other descriptor of this process, and the default signal handling. So
    nothing here waits for it or ends with it, however long it runs or however it ends. Returns
    once it has started (its exec succeeded): the launch error, or none.
*/
std::error_code startDetachedProcess (const std::string& program, const std::vector<std::string>& arguments);
} // namespace tsh
