#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace tsh::test
{
/** A process as its /proc/<pid>/stat file shows it. */
struct ListedProcess
{
    pid_t pid = 0;
    std::string name; // the command name, without the parentheses /proc puts round it
    char state = '?';
    pid_t parent = 0;

    bool zombie() const { return state == 'Z'; }
};

/** The process as /proc shows it now; nothing once it is gone and reaped. */
std::optional<ListedProcess> listedProcess (pid_t);

/** The processes whose parent is the given one, as /proc lists them now, zombies too. */
std::vector<ListedProcess> childProcesses (pid_t parent = ::getpid());
} // namespace tsh::test
