#pragma once

#include "Folders.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tsh
{
/** A file named by its path relative to an open folder. */
struct FileInFolder
{
    const OpenFolder* folder;
    std::string relative;
};

/**
    Reads many small files, such as the Info.plist of every bundle a scan finds, with the outcome
    of OpenFolder::readRegularFile() for each. Where the kernel offers io_uring, a whole batch is
    opened, read and closed with a single system call: on a virtual machine, where every call is
    costly, that reads thousands of files in less than half the time of a call per step. Elsewhere,
    or when asked to, each file is read with a call per step; so is every batch the ring fails on,
    and every batch after it. Reading never throws for what the kernel answers.

    A reader keeps its ring (and buffers) from batch to batch; use one reader per thread.
*/
class SmallFileReader
{
public:
    /** A file larger than this is no small file and is not read: reading and parsing a huge one would hold up a scan. */
    static constexpr size_t largestFile = 1 << 20;

    enum class Method
    {
        batched,        // io_uring where the kernel allows it, else a call per step
        oneCallPerStep, // always a call per step
        // For tests of the fallback: batched, but the wait for the first batch's completions
        // fails part-way, as a kernel that lost them answers.
        batchedLosingCompletions,
    };

    explicit SmallFileReader (Method preferred = Method::batched);
    ~SmallFileReader();

    SmallFileReader (const SmallFileReader&) = delete;
    SmallFileReader& operator= (const SmallFileReader&) = delete;

    /** Whether batches go through io_uring; false when the kernel refuses it, the ring failed or a call per step was asked for.
     */
    bool batches() const;

    /**
        The bytes of one file, valid only during the call that receives them; no value for a file
        that is missing, unreadable, not a regular file or larger than largestFile. No pipe or
        device is ever waited for: a pipe with no writer, or with a writer that stays silent, or a
        device, gives no value; in batches, a pipe whose writer has already put bytes in it gives
        those bytes, as a plain read of it would.
    */
    using Receiver = std::function<void (size_t index, std::optional<std::string_view> bytes)>;

    /** Reads the files and hands each one's bytes to `receive` with its index in `files`. */
    void read (std::span<const FileInFolder> files, const Receiver& receive);

private:
    class Ring;
    std::unique_ptr<Ring> ring;
};
} // namespace tsh
