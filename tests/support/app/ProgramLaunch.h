#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tsh::test
{
/**
    This process's environment for a program run as a new user: a home, config, data, cache and
    runtime folder of its own under the folder (made here), no session bus, and none of the
    variables that begin with the given prefixes (HOME, XDG_ and DBUS_ always).
*/
std::vector<std::string> newUserEnvironment (const std::filesystem::path& folder, const std::vector<std::string>& leftOut = {});

/** A launch of a program with an environment of its own; its standard error is kept. Killed when dropped. */
class Launch
{
public:
    Launch (const std::string& program, const std::vector<std::string>& environment);
    ~Launch();

    Launch (const Launch&) = delete;
    Launch& operator= (const Launch&) = delete;

    pid_t pid() const { return child; }

    /** The exit status once it has ended by itself within the limit; no value if it did not. */
    std::optional<int> exitStatus (std::chrono::milliseconds limit);

    void end (int signal);

    /** What it wrote to its standard error, once it has ended. */
    std::string errorText() const;

private:
    void reap();

    pid_t child = -1;
    int errors = -1, ended = -1;
    std::optional<int> status;
};
} // namespace tsh::test
