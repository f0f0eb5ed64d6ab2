/*
 * Reads processes from Linux's /proc. childProcesses tries each numeric entry there through
 * listedProcess and keeps those with the wanted parent, so the list is gathered one by one, not at
 * a single instant.
 */
#include "ProcessList.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tsh::test
{
std::optional<ListedProcess> listedProcess (pid_t pid)
{
    std::ifstream file ("/proc/" + std::to_string (pid) + "/stat");
    std::string line;
    // A process that is gone has no file to open, so reading the line fails and gives no value.
    if (! std::getline (file, line))
        return std::nullopt;
    // The name may hold spaces and parentheses of its own: it ends at the last ")".
    const auto open = line.find ('('), close = line.rfind (')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;
    ListedProcess process;
    process.pid = pid;
    // From "42 (a) b) S 7" this takes "a) b", and the rest yields state S and parent 7.
    process.name = line.substr (open + 1, close - open - 1);
    std::istringstream rest (line.substr (close + 1));
    if (! (rest >> process.state >> process.parent))
        return std::nullopt;
    return process;
}

std::vector<ListedProcess> childProcesses (pid_t parent)
{
    std::vector<ListedProcess> found;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
    {
        const auto name = entry.path().filename().string();
        pid_t pid = 0;
        if (std::from_chars (name.data(), name.data() + name.size(), pid).ptr != name.data() + name.size())
            continue; // not a process: /proc/self, /proc/meminfo, …
        // A process may end between the listing and this read; it is then left out.
        if (auto process = listedProcess (pid); process && process->parent == parent)
            found.push_back (*process);
    }
    return found;
}
} // namespace tsh::test
