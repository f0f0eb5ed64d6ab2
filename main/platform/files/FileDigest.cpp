#include "FileDigest.h"
#include "FileDescriptor.h"
#include "Sha256Lanes.h"
#include "platform/threads/Parallel.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace tsh
{
namespace
{
    std::string lowerHex (const unsigned char* bytes, size_t size)
    {
        static constexpr char hexDigits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve (size * 2);
        for (size_t i = 0; i < size; ++i)
        {
            hex.push_back (hexDigits[bytes[i] >> 4]);
            hex.push_back (hexDigits[bytes[i] & 0x0f]);
        }
        return hex;
    }

    struct DigestContextFree
    {
        void operator() (EVP_MD_CTX* context) const { EVP_MD_CTX_free (context); }
    };

    /** One SHA-256 computation; update() may be called any number of times before finish(). */
    class Sha256
    {
    public:
        Sha256()
            : context (EVP_MD_CTX_new())
        {
            if (context == nullptr || EVP_DigestInit_ex (context.get(), EVP_sha256(), nullptr) != 1)
                throw std::bad_alloc();
        }

        void update (const void* data, size_t size) { EVP_DigestUpdate (context.get(), data, size); }

        std::string finish()
        {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_DigestFinal_ex (context.get(), digest, &length);
            return lowerHex (digest, length);
        }

    private:
        std::unique_ptr<EVP_MD_CTX, DigestContextFree> context;
    };

    std::error_code lastError()
    {
        return {errno, std::generic_category()};
    }

    // Reads of 128 KiB: few system calls, and each block still in the core's cache when it is
    // hashed. With several files hashed in step, 1 MiB blocks were measured a quarter slower.
    constexpr size_t readSize = 1 << 17;

    /** A file opened to be hashed front to back, or why it cannot be. */
    struct HashSource
    {
        FileDescriptor fd;
        std::error_code error;
    };

    HashSource openToHash (const std::filesystem::path& file)
    {
        // Opened without waiting, so that a pipe in the file's place cannot hold the caller (the
        // scan hashes executables on the message thread), and hashed only when it proves to be a
        // regular file: a device such as /dev/zero would never end.
        FileDescriptor fd (::open (file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (fd.get() < 0)
            return {std::move (fd), lastError()};

        struct stat status
        {
        };
        if (::fstat (fd.get(), &status) != 0)
            return {std::move (fd), lastError()};
        if (S_ISDIR (status.st_mode))
            return {std::move (fd), std::make_error_code (std::errc::is_a_directory)};
        if (! S_ISREG (status.st_mode))
            return {std::move (fd), std::make_error_code (std::errc::invalid_argument)};

        ::posix_fadvise (fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        return {std::move (fd), {}};
    }

    /** The next bytes of a file: how many, none at its end, or the error. */
    ssize_t readSome (int fd, unsigned char* buffer)
    {
        for (;;)
        {
            auto got = ::read (fd, buffer, readSize);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

    FileDigest hashByReading (int fd)
    {
        Sha256 sha;
        auto buffer = std::make_unique_for_overwrite<unsigned char[]> (readSize);
        for (;;)
        {
            auto got = readSome (fd, buffer.get());
            if (got < 0)
                return {std::nullopt, lastError()};
            if (got == 0)
                break;
            sha.update (buffer.get(), static_cast<size_t> (got));
        }
        return {sha.finish(), {}};
    }

    /** A file to hash and the place for its answer. */
    struct HashJob
    {
        const std::filesystem::path& file;
        FileDigest& digest;
    };

    /**
        One thread's share of the hashing on the processor's SHA instructions: several files at a
        time, their blocks hashed in step. A lane that comes to the end of its file takes another,
        one new file per pass, so that threads finishing together share out the last files
        instead of one taking them all.
    */
    class LaneHashing
    {
    public:
        LaneHashing (std::function<std::optional<HashJob>()> takeNext, size_t laneCount)
            : take (std::move (takeNext))
            , lanes (laneCount)
        {
        }

        void run()
        {
            bool more = true;
            for (;;)
            {
                if (more)
                    if (auto empty = std::find_if (lanes.begin(), lanes.end(), [] (const Lane& l) { return ! l.file; });
                        empty != lanes.end())
                        more = fill (*empty);

                std::vector<Sha256Lane::Step> steps;
                bool active = false;
                for (auto& lane : lanes)
                {
                    active = active || lane.file.has_value();
                    if (auto got = readInto (lane); got > 0)
                        steps.push_back ({lane.file->sha, {lane.buffer.get(), got}});
                }
                if (! active && ! more)
                    return;
                Sha256Lane::updateTogether (steps);
            }
        }

    private:
        struct LaneFile
        {
            FileDigest* digest;
            FileDescriptor fd;
            Sha256Lane sha;
        };

        struct Lane
        {
            std::optional<LaneFile> file;
            std::unique_ptr<unsigned char[]> buffer; // made when the lane first takes a file
        };

        /** Gives the lane the next queued file; false when there is none. */
        bool fill (Lane& lane)
        {
            lane.file = open();
            if (lane.file && ! lane.buffer)
                lane.buffer = std::make_unique_for_overwrite<unsigned char[]> (readSize);
            return lane.file.has_value();
        }

        /** The next queued file that opens; the ones that do not get their error at once. */
        std::optional<LaneFile> open()
        {
            while (auto job = take())
            {
                auto source = openToHash (job->file);
                if (! source.error)
                    return LaneFile{&job->digest, std::move (source.fd), {}};
                job->digest = {std::nullopt, source.error};
            }
            return std::nullopt;
        }

        /** Reads the lane's next bytes; at the end or on an error, settles its file and empties the lane. */
        size_t readInto (Lane& lane)
        {
            if (! lane.file)
                return 0;
            auto got = readSome (lane.file->fd.get(), lane.buffer.get());
            if (got > 0)
                return static_cast<size_t> (got);

            if (got == 0)
            {
                auto bytes = lane.file->sha.finish();
                *lane.file->digest = {lowerHex (bytes.data(), bytes.size()), {}};
            }
            else
            {
                *lane.file->digest = {std::nullopt, lastError()};
            }
            lane.file.reset();
            return 0;
        }

        std::function<std::optional<HashJob>()> take;
        std::vector<Lane> lanes;
    };
} // namespace

FileDigest sha256OfFile (const std::filesystem::path& file)
{
    auto source = openToHash (file);
    if (source.error)
        return {std::nullopt, source.error};
    return hashByReading (source.fd.get());
}

std::vector<FileDigest> sha256OfFiles (std::span<const std::filesystem::path> files)
{
    std::vector<FileDigest> digests (files.size());
    std::atomic<size_t> next{0};
    auto take = [&]() -> std::optional<HashJob>
    {
        const size_t i = next.fetch_add (1);
        return i < files.size() ? std::optional<HashJob> ({files[i], digests[i]}) : std::nullopt;
    };

    // Enough lanes per core to take the whole batch at once where that is possible: a file left
    // over for a later round would be hashed alone, at the slowest speed, while other cores idle.
    const size_t cores = std::max<size_t> (1, std::min<size_t> (files.size(), std::thread::hardware_concurrency()));
    const size_t lanes = std::clamp<size_t> ((files.size() + cores - 1) / cores, 1, Sha256Lane::maxTogether);
    runOnCores (cores,
                [&]
                {
                    if (Sha256Lane::available())
                        LaneHashing (take, lanes).run();
                    else
                        while (auto job = take())
                            job->digest = sha256OfFile (job->file);
                });
    return digests;
}

std::string sha256Hex (const void* data, size_t size)
{
    Sha256 sha;
    sha.update (data, size);
    return sha.finish();
}
} // namespace tsh
