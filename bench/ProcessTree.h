#pragma once

// The processes a program started (its web helper and WebKit's processes under it), found by
// walking /proc by parent pid: what they are, and ending them all.
// A process whose parent ended while it ran leaves the tree, unless this process is a child
// subreaper (PR_SET_CHILD_SUBREAPER), to which such orphans then come.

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

/** True while the process runs: it exists and has not ended (a zombie waits only to be reaped). */
inline bool running (pid_t pid)
{
    std::ifstream file ("/proc/" + std::to_string (pid) + "/stat");
    std::string stat ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    auto close = stat.rfind (')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

/**
    Ends a child of this process and everything it started: all are asked to end (SIGTERM), and
    those still running after the grace are killed. The child is reaped, and so are the others
    that have become this process's children (when it is a child subreaper); other children of
    this process are left alone.
*/
inline void endProcessTree (pid_t child, std::chrono::milliseconds grace = std::chrono::seconds (5))
{
    const auto tree = processTree (child);
    for (auto pid : tree)
        ::kill (pid, SIGTERM);

    const auto deadline = std::chrono::steady_clock::now() + grace;
    bool killed = false;
    for (;;)
    {
        bool alive = false;
        for (auto pid : tree)
        {
            ::waitpid (pid, nullptr, WNOHANG);
            alive = alive || running (pid);
        }
        if (! alive)
            break;
        if (! killed && std::chrono::steady_clock::now() > deadline)
        {
            for (auto pid : tree)
                ::kill (pid, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    ::waitpid (child, nullptr, 0);
}
} // namespace tsh::bench
