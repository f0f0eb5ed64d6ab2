#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tsh
{
/** Where one of the session's transfers stands. */
enum class DownloadState
{
    queued, // waiting for a place among the transfers that download at once
    downloading,
    verifying, // saved, and being checked before the hand-off
    saved,
    handedOff,   // checked and handed to the installer
    interrupted, // broke off; its hidden file waits to be resumed
    failed,      // ended with a message
    cancelled
};

/** One transfer of the session as the download list shows it. */
struct DownloadEntry
{
    std::uint64_t id = 0;
    std::string product;
    std::string fileName;
    DownloadState state = DownloadState::queued;
    /** Why it failed, in the message line's words. */
    std::string message;
    std::int64_t bytes = 0;
    std::optional<std::int64_t> size;
    /** While downloading, once measured. */
    std::optional<double> bytesPerSecond;
    std::optional<std::filesystem::path> file;

    bool running() const { return state == DownloadState::queued || state == DownloadState::downloading; }
    bool canCancel() const { return running() || state == DownloadState::interrupted; }
    bool canResume() const { return state == DownloadState::interrupted; }
    /** A saved file can be shown in the file manager. */
    bool canReveal() const { return file.has_value() && (state == DownloadState::saved || state == DownloadState::handedOff); }
    /** What is left at the measured speed, while downloading with a known size. */
    std::optional<std::chrono::seconds> timeLeft() const;

    bool operator== (const DownloadEntry&) const = default;
};

/**
    The session's transfers, newest first, and the rule of how many download at once: at most
    two; the others wait in the order they were asked for. Lives on the message thread.
*/
class DownloadList
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t atOnce = 2;

    /** A new transfer, queued; its id. */
    std::uint64_t add (const std::string& product, const std::string& fileName);

    /** Whether the transfer may download now: a place is free and no older queued one waits for it. */
    bool mayStart (std::uint64_t id) const;
    /** The queued transfers that may start now, oldest first. */
    std::vector<std::uint64_t> startable() const;
    /** How many queued transfers wait before this one (0 when it is next or not queued). */
    size_t waitingBefore (std::uint64_t id) const;

    void started (std::uint64_t id);
    void named (std::uint64_t id, const std::string& fileName, const std::filesystem::path& file);
    /** Bytes written so far; the speed is measured between reports. */
    void progressed (std::uint64_t id, std::int64_t bytes, std::optional<std::int64_t> size, Clock::time_point now);
    void ended (std::uint64_t id, DownloadState, const std::string& message = {});
    /** An interrupted transfer is asked again: it queues behind the others. */
    void requeued (std::uint64_t id);

    const std::vector<DownloadEntry>& entries() const { return newestFirst; }
    const DownloadEntry* find (std::uint64_t id) const;
    void clear() { newestFirst.clear(); }

private:
    DownloadEntry* entry (std::uint64_t id);
    size_t downloadingNow() const;

    struct Sample
    {
        std::uint64_t id;
        std::int64_t bytes;
        Clock::time_point at;
    };

    std::vector<DownloadEntry> newestFirst;
    std::vector<Sample> lastSamples;
    std::vector<std::uint64_t> queueOrder; // queued ids, oldest first
    std::uint64_t nextId = 1;
};

/** The state as the list says it: "Waiting", "Downloading", … "Failed: " + the message. */
std::string downloadStateText (const DownloadEntry&);
} // namespace tsh
