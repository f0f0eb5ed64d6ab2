/*
 * Builds five fixed entries with ids from 5 down to 1, each in a different state. A lambda sets
 * the four fields they share, and what a state needs besides is set before push_back copies the
 * entry, since later changes to the local variable would not reach the list.
 */
#pragma once

#include "delivery/DownloadList.h"

#include <vector>

namespace tsh::test
{
/** A session's download list with an entry in each state the panel shows, newest first. */
inline std::vector<DownloadEntry> downloadEntriesOfEveryKind()
{
    auto entry = [] (std::uint64_t id, const char* product, const char* file, DownloadState state)
    {
        DownloadEntry e;
        e.id = id;
        e.product = product;
        e.fileName = file;
        e.state = state;
        return e;
    };
    std::vector<DownloadEntry> list;
    list.push_back (entry (5, "fernloft", "", DownloadState::queued));
    auto running = entry (4, "lanternverb", "Lanternverb-1.1.0.pkg", DownloadState::downloading);
    running.bytes = 12'400'000;
    running.size = 48'000'000;
    running.bytesPerSecond = 2'300'000;
    running.file = "/home/demo/Downloads/Lanternverb-1.1.0.pkg";
    list.push_back (running);
    auto broken = entry (3, "kelphall", "Kelp Hall.pkg", DownloadState::interrupted);
    // Stopped part way: 4,096 of 90,000 bytes have arrived.
    broken.bytes = 4'096;
    broken.size = 90'000;
    list.push_back (broken);
    auto saved = entry (2, "track-nest", "TrackNest.pkg", DownloadState::handedOff);
    // emplace returns the value it has just stored, so bytes and size both become 3,100,000: a
    // complete download.
    saved.bytes = saved.size.emplace (3'100'000);
    saved.file = "/home/demo/Downloads/TrackNest.pkg";
    list.push_back (saved);
    auto failed = entry (1, "moss-upright", "Moss Upright.pkg", DownloadState::failed);
    failed.message = "Download unavailable for moss-upright. Refresh the library to retry.";
    list.push_back (failed);
    return list;
}
} // namespace tsh::test
