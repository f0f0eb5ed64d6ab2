#include "SmallFileReader.h"

#include <liburing.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/uio.h>

namespace tsh
{
namespace
{
    void readOneByOne (const FileInFolder& file, size_t index, const SmallFileReader::Receiver& receive)
    {
        auto bytes = file.folder->readRegularFile (file.relative, SmallFileReader::largestFile);
        receive (index, bytes ? std::optional<std::string_view> (*bytes) : std::nullopt);
    }
} // namespace

/**
    An io_uring with a table of direct descriptors: each file of a batch is opened into its own
    slot, read into its own buffer and closed, the three steps linked, all of them submitted at
    once. Direct descriptors never enter the process's descriptor table, which spares adding and
    removing each one there and keeps threads from contending for that table.
*/
class SmallFileReader::Ring
{
public:
    static constexpr unsigned slots = 64;
    static constexpr size_t slotSize = 16 << 10; // an Info.plist is a few KiB; larger files are read a call per step

    /** A ring, or none when the kernel refuses io_uring (too old, or forbidden in a container). */
    static std::unique_ptr<Ring> make (bool losesCompletions)
    {
        std::unique_ptr<Ring> made (new Ring (losesCompletions));
        return made->started ? std::move (made) : nullptr;
    }

    ~Ring()
    {
        if (started)
            io_uring_queue_exit (&ring);
    }

    Ring (const Ring&) = delete;
    Ring& operator= (const Ring&) = delete;

    /**
        False once the kernel stopped taking a batch (entries it never took may not be submitted
        later) or lost a batch's completions (answers of that batch may still arrive in the queue).
    */
    bool usable() const { return started && ! failed; }

    /** Reads up to `slots` files; those the ring could not settle are read a call per step. */
    void read (std::span<const FileInFolder> batch, size_t firstIndex, const Receiver& receive)
    {
        std::array<Outcome, slots> outcomes{};
        const unsigned prepared = prepare (batch);
        if (! run (prepared, outcomes))
        {
            // No answer of this batch can be trusted: all of it is read a call per step.
            for (size_t k = 0; k < batch.size(); ++k)
                readOneByOne (batch[k], firstIndex + k, receive);
            return;
        }

        for (size_t k = 0; k < batch.size(); ++k)
        {
            const auto& outcome = outcomes[k];
            if (outcome.read && *outcome.read > 0 && static_cast<size_t> (*outcome.read) < slotSize)
                receive (firstIndex + k, std::string_view (buffer (k), static_cast<size_t> (*outcome.read)));
            else if (outcome.opened && isMissing (*outcome.opened))
                receive (firstIndex + k, std::nullopt);
            else
                // Not read, empty, or perhaps longer than the buffer; not a regular file (a pipe or
                // device reads empty or fails when opened without waiting); or an error a plain
                // open might not give: the slow path decides.
                readOneByOne (batch[k], firstIndex + k, receive);
        }
    }

private:
    /** The usual failures of an open, where the slow path could only fail the same way. */
    static bool isMissing (int openResult) { return openResult == -ENOENT || openResult == -ENOTDIR; }

    /** What the kernel answered for one file's steps; no value for a step that never ran. */
    struct Outcome
    {
        std::optional<int> opened, read;
    };

    enum Step : uint64_t
    {
        opening,
        reading,
        closing
    };

    explicit Ring (bool losingCompletions)
        : losesCompletions (losingCompletions)
    {
        started = setUp();
        if (started)
            buffers = std::make_unique_for_overwrite<char[]> (slots * slotSize);
    }

    /** Opens the ring and its descriptor table; false, with nothing left open, when the kernel cannot serve. */
    bool setUp()
    {
        // One thread submits and reaps; telling the kernel so spares it work on every batch.
        io_uring_params params{};
        params.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
        if (io_uring_queue_init_params (entries, &ring, &params) != 0)
        {
            params = {};
            if (io_uring_queue_init_params (entries, &ring, &params) != 0)
                return false;
        }

        // Older kernels take a linked read's file when it is submitted, before the open has
        // filled the slot: they are not used.
        if ((params.features & IORING_FEAT_LINKED_FILE) == 0 || io_uring_register_files_sparse (&ring, slots) != 0)
        {
            io_uring_queue_exit (&ring);
            return false;
        }
        return true;
    }

    char* buffer (size_t slot) const { return buffers.get() + slot * slotSize; }

    static uint64_t tag (size_t slot, Step step) { return (static_cast<uint64_t> (slot) << 2) | step; }

    /** Queues open, read and close for each file whose folder is open; returns how many entries. */
    unsigned prepare (std::span<const FileInFolder> batch)
    {
        unsigned prepared = 0;
        for (size_t k = 0; k < batch.size(); ++k)
        {
            const auto& file = batch[k];
            if (! file.folder->isOpen())
                continue; // read one by one, which answers at once
            const auto slot = static_cast<unsigned> (k);

            // Opened without waiting, so that a pipe in a file's place cannot hold the batch up.
            auto* sqe = io_uring_get_sqe (&ring);
            io_uring_prep_openat_direct (sqe, file.folder->descriptor(), file.relative.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY,
                                         0, slot);
            sqe->flags |= IOSQE_IO_LINK; // no read when the open fails
            sqe->user_data = tag (k, opening);

            // Nor does the read ever wait: the ring waits on a pipe for data whatever the open
            // said, so a writer that holds a pipe open and stays silent would hold the scan up for
            // ever. A file whose pages are not in memory yet answers EAGAIN the same way and is
            // read a call per step, after its type is checked.
            sqe = io_uring_get_sqe (&ring);
            io_uring_prep_read (sqe, static_cast<int> (slot), buffer (k), slotSize, 0);
            sqe->rw_flags = RWF_NOWAIT;
            sqe->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK; // closed even when the read fails
            sqe->user_data = tag (k, reading);

            sqe = io_uring_get_sqe (&ring);
            io_uring_prep_close_direct (sqe, slot);
            sqe->user_data = tag (k, closing);
            prepared += 3;
        }
        return prepared;
    }

    /**
        Submits the prepared entries and collects one completion for every entry the kernel took.
        False when the completions could not all be collected: the kernel may still write to the
        buffers, so none of the batch's outcomes may be used, and the ring is not used again.
    */
    bool run (unsigned prepared, std::array<Outcome, slots>& outcomes)
    {
        unsigned submitted = 0;
        while (submitted < prepared)
        {
            const int taken = io_uring_submit_and_wait (&ring, prepared - submitted);
            if (taken > 0)
                submitted += static_cast<unsigned> (taken);
            else if (taken != -EINTR)
            {
                failed = true; // the rest of this batch is read one by one, and every later batch
                break;
            }
        }

        for (unsigned completed = 0; completed < submitted; ++completed)
        {
            io_uring_cqe* cqe = nullptr;
            if (waitForCompletion (&cqe, completed) < 0)
            {
                failed = true;
                return false;
            }

            auto& outcome = outcomes[cqe->user_data >> 2];
            if ((cqe->user_data & 3) == opening)
                outcome.opened = cqe->res;
            else if ((cqe->user_data & 3) == reading)
                outcome.read = cqe->res;
            io_uring_cqe_seen (&ring, cqe);
        }
        return true;
    }

    /** The next completion, or the kernel's negative error number. */
    int waitForCompletion (io_uring_cqe** cqe, unsigned alreadyCollected)
    {
        if (losesCompletions && alreadyCollected > 0)
            return -EBADR; // what a completion queue that overflowed and dropped answers reports

        int waited;
        while ((waited = io_uring_wait_cqe (&ring, cqe)) == -EINTR)
        {
        }
        return waited;
    }

    static constexpr unsigned entries = 4 * slots; // three steps per file, rounded up to a power of two

    io_uring ring{};
    const bool losesCompletions;
    bool started = false, failed = false;
    std::unique_ptr<char[]> buffers;
};

SmallFileReader::SmallFileReader (Method preferred)
    : ring (preferred == Method::oneCallPerStep ? nullptr : Ring::make (preferred == Method::batchedLosingCompletions))
{
}

SmallFileReader::~SmallFileReader() = default;

bool SmallFileReader::batches() const
{
    return ring && ring->usable();
}

void SmallFileReader::read (std::span<const FileInFolder> files, const Receiver& receive)
{
    for (size_t first = 0; first < files.size(); first += Ring::slots)
    {
        auto batch = files.subspan (first, std::min<size_t> (Ring::slots, files.size() - first));
        if (batches())
            ring->read (batch, first, receive);
        else
            for (size_t k = 0; k < batch.size(); ++k)
                readOneByOne (batch[k], first + k, receive);
    }
}
} // namespace tsh
