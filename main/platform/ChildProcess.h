#pragma once

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tsh
{
/** One run of a system tool: a program at a fixed path and its arguments, never through a shell. */
struct ProcessRequest
{
    std::string program;                 // absolute path of the executable
    std::vector<std::string> arguments;  // without the program itself
    bool captureOutput = false;          // collect standard output, else it goes to /dev/null
    bool captureErrors = false;          // collect standard error, else it goes to /dev/null
    bool errorsWithOutput = false;       // standard error into the output's own pipe, in order (with captureOutput)
};

/** How a run ended: the launch error, or the exit status (and what was captured). */
struct ProcessResult
{
    std::error_code launchError;      // set when the program could not be started
    std::optional<int> exitStatus;    // set when it exited normally
    std::optional<int> signal;        // set when a signal ended it
    std::string output;
    std::string errors;

    bool launched() const { return ! launchError; }
    bool succeeded() const { return exitStatus == 0; }
};

/**
    Starts the program with the request's argument vector, standard input from /dev/null and the
    program's environment, and waits for it to end. Blocks the calling thread.
*/
ProcessResult runProcess (const ProcessRequest&);
} // namespace tsh
