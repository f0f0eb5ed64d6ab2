#pragma once

// The processes a program started (its web helper and WebKit's processes under it), found by
// walking /proc by parent pid: what they are, how much memory each holds, and ending them all.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace tsh::bench
{
/** The parent of a process, from /proc/PID/stat; 0 when the process is gone. */
inline pid_t parentOf (pid_t pid)
{
    std::ifstream file ("/proc/" + std::to_string (pid) + "/stat");
    std::string stat ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    // The command name is in parentheses and may hold spaces: the fields that follow start after the last ')'.
    auto close = stat.rfind (')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest (stat.substr (close + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

/** The process and every process below it, parents before their children. */
inline std::vector<pid_t> processTree (pid_t root)
{
    std::map<pid_t, std::vector<pid_t>> children;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
    {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of ("0123456789") != std::string::npos)
            continue;
        const auto pid = static_cast<pid_t> (std::stol (name));
        children[parentOf (pid)].push_back (pid);
    }
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i)
        for (auto child : children[tree[i]])
            tree.push_back (child);
    return tree;
}

/** The file name of the program a process runs (argv[0] without its folder). */
inline std::string programOf (pid_t pid)
{
    std::ifstream file ("/proc/" + std::to_string (pid) + "/cmdline");
    std::string first;
    std::getline (file, first, '\0');
    return std::filesystem::path (first).filename().string();
}

/** Proportional set size of one process (its share of shared pages), in KiB; 0 when it is gone. */
inline long pssKiB (pid_t pid)
{
    std::ifstream rollup ("/proc/" + std::to_string (pid) + "/smaps_rollup");
    for (std::string key; rollup >> key;)
    {
        long value = 0;
        if (key == "Pss:" && rollup >> value)
            return value;
    }
    return 0;
}

/** Proportional set size of a process and all its descendants, in KiB. */
inline long treePssKiB (pid_t root)
{
    long total = 0;
    for (auto pid : processTree (root))
        total += pssKiB (pid);
    return total;
}

/**
    Ends a child of this process and everything it started: the child is asked to end (SIGTERM)
    and reaped; what it left behind is asked too, and killed when still there after the grace.
    The caller is a child subreaper (PR_SET_CHILD_SUBREAPER), so orphans come back to it to be reaped.
*/
inline void endProcessTree (pid_t child, std::chrono::milliseconds grace = std::chrono::seconds (5))
{
    auto descendants = processTree (child);
    for (auto pid : descendants)
        ::kill (pid, SIGTERM);

    const auto deadline = std::chrono::steady_clock::now() + grace;
    bool killed = false;
    for (;;)
    {
        while (::waitpid (-1, nullptr, WNOHANG) > 0)
        {
        }
        bool alive = false;
        for (auto pid : descendants)
            alive = alive || ::kill (pid, 0) == 0;
        if (! alive)
            return;
        if (! killed && std::chrono::steady_clock::now() > deadline)
        {
            for (auto pid : descendants)
                ::kill (pid, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
} // namespace tsh::bench
