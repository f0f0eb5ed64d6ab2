#pragma once

// How much memory a group of processes holds.
//
// The kernel's proportional set size (Pss) counts a page shared by n processes as 1/n in each,
// wherever on the machine those processes are: another program that maps the same libraries
// (on a shared machine, someone else's WebKit processes) lowers the figure. The group's own
// figure counts every physical page the group maps once, as if nothing else ran; shared within
// the group, a page is split between the processes that map it. It is read from
// /proc/PID/pagemap, which shows page frames to root only.

#include "ProcessTree.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace tsh::bench
{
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

/** The page frames a process has in memory; empty when they cannot be read (not root, or the process is gone). */
inline std::vector<uint64_t> residentFrames (pid_t pid)
{
    std::vector<uint64_t> frames;
    const auto proc = "/proc/" + std::to_string (pid);
    const int pagemap = ::open ((proc + "/pagemap").c_str(), O_RDONLY);
    if (pagemap < 0)
        return frames;
    const auto page = static_cast<uint64_t> (::sysconf (_SC_PAGESIZE));

    // Only the mappings with resident pages: WebKit reserves tens of GiB it never touches.
    std::ifstream smaps (proc + "/smaps");
    uint64_t start = 0, end = 0;
    for (std::string line; std::getline (smaps, line);)
    {
        if (line.find ('-') < line.find (' ') && std::isxdigit (static_cast<unsigned char> (line[0])))
        {
            std::istringstream range (line);
            char dash = 0;
            range >> std::hex >> start >> dash >> end;
            continue;
        }
        if (line.rfind ("Rss:", 0) != 0 || std::stol (line.substr (4)) == 0)
            continue;

        std::vector<uint64_t> entries (4096);
        for (uint64_t at = start; at < end; at += entries.size() * page)
        {
            const auto count = std::min<uint64_t> (entries.size(), (end - at) / page);
            const auto bytes =
                ::pread (pagemap, entries.data(), count * sizeof (uint64_t), static_cast<off_t> (at / page * sizeof (uint64_t)));
            for (ssize_t i = 0; i < bytes / static_cast<ssize_t> (sizeof (uint64_t)); ++i)
            {
                const auto entry = entries[static_cast<size_t> (i)];
                const auto present = (entry >> 63) & 1;
                const auto frame = entry & ((uint64_t (1) << 55) - 1);
                if (present && frame != 0)
                    frames.push_back (frame);
            }
        }
    }
    ::close (pagemap);
    return frames;
}

/**
    The group's own memory in KiB, per process in the order given: each physical page counted
    once in the group, split between the group's processes that map it. Empty when page frames
    cannot be read.
*/
inline std::vector<double> groupOwnKiB (const std::vector<pid_t>& group)
{
    std::vector<std::vector<uint64_t>> framesOf;
    std::map<uint64_t, int> mappers;
    for (auto pid : group)
    {
        framesOf.push_back (residentFrames (pid));
        // A frame mapped twice by one process (the same file twice) still counts once for it.
        auto& frames = framesOf.back();
        std::sort (frames.begin(), frames.end());
        frames.erase (std::unique (frames.begin(), frames.end()), frames.end());
        for (auto frame : frames)
            ++mappers[frame];
    }
    if (mappers.empty())
        return {};

    const double pageKiB = static_cast<double> (::sysconf (_SC_PAGESIZE)) / 1024.0;
    std::vector<double> own;
    for (const auto& frames : framesOf)
    {
        double kib = 0;
        for (auto frame : frames)
            kib += pageKiB / mappers[frame];
        own.push_back (kib);
    }
    return own;
}
} // namespace tsh::bench
