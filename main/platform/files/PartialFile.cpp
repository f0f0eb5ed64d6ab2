#include "PartialFile.h"
#include "PartialFileLedger.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>

namespace tsh
{
std::optional<PartialFile> PartialFile::besides (const std::filesystem::path& destination)
{
    std::random_device random;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        std::string name (1, '.'); // built step by step: GCC 12 warns wrongly about "." + name
        name += destination.filename().string();
        name += ".part-";
        name += std::to_string (random());
        auto hidden = destination.parent_path() / name;
        // Entered before it exists, so that a kill between the two leaves no unrecorded file.
        auto entry = PartialFileLedger::enter (hidden);
        FileDescriptor fd (::open (hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() >= 0)
        {
            PartialFile file (std::move (fd), std::move (hidden), destination);
            file.ledgerEntry = std::move (entry);
            return file;
        }
        auto openError = errno;
        PartialFileLedger::leave (entry);
        if (openError != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<PartialFile> PartialFile::reopen (const std::filesystem::path& hidden, const std::filesystem::path& destination)
{
    // Never through a link: the hidden name is the program's own, and a link there is not.
    FileDescriptor fd (::open (hidden.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    struct stat info
    {
    };
    if (fd.get() < 0 || ::fstat (fd.get(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;
    return PartialFile (std::move (fd), hidden, destination);
}

PartialFile::PartialFile (FileDescriptor descriptor, std::filesystem::path hiddenName, std::filesystem::path finalName)
    : fd (std::move (descriptor))
    , hidden (std::move (hiddenName))
    , destination (std::move (finalName))
{
}

PartialFile::PartialFile (PartialFile&& other) noexcept
    : fd (std::move (other.fd))
    , hidden (std::exchange (other.hidden, {}))
    , destination (std::move (other.destination))
    , ledgerEntry (std::exchange (other.ledgerEntry, {}))
{
}

PartialFile& PartialFile::operator= (PartialFile&& other) noexcept
{
    std::swap (fd, other.fd);
    std::swap (hidden, other.hidden);
    std::swap (destination, other.destination);
    std::swap (ledgerEntry, other.ledgerEntry);
    return *this;
}

PartialFile::~PartialFile()
{
    if (! hidden.empty())
        ::unlink (hidden.c_str());
    PartialFileLedger::leave (ledgerEntry);
}

bool PartialFile::write (std::string_view bytes)
{
    for (size_t done = 0; done < bytes.size();)
    {
        auto n = ::write (fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t> (n);
    }
    return true;
}

namespace
{
    /** Closes the descriptor; false when the file system reports a write error at close (NFS does). */
    bool closeReportingErrors (FileDescriptor& fd)
    {
        return ::close (fd.release()) == 0;
    }

    /** Copies the whole hidden file to a destination created here, exclusively; the last resort. */
    bool copyToNewFile (const std::filesystem::path& from, const std::filesystem::path& to)
    {
        FileDescriptor source (::open (from.c_str(), O_RDONLY | O_CLOEXEC));
        if (source.get() < 0)
            return false;
        FileDescriptor target (::open (to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (target.get() < 0)
            return false;
        auto copied = [&]
        {
            char buffer[1 << 16];
            for (;;)
            {
                auto n = ::read (source.get(), buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return false;
                if (n == 0)
                    return true;
                for (ssize_t done = 0; done < n;)
                {
                    auto written = ::write (target.get(), buffer + done, static_cast<size_t> (n - done));
                    if (written < 0 && errno == EINTR)
                        continue;
                    if (written <= 0)
                        return false;
                    done += written;
                }
            }
        }();
        if (copied && ::fsync (target.get()) == 0 && closeReportingErrors (target))
            return true;
        ::unlink (to.c_str()); // created exclusively above: ours, and not whole
        return false;
    }

    /**
        Gives the hidden file the destination's name, never replacing a file that is there. Where
        the file system refuses the flag that says so (NFS, many FUSE file systems), a second hard
        link says it as well; where links are refused too (FAT, some FUSE), an exclusive copy.
    */
    bool takeNameWithoutReplacing (const std::filesystem::path& hidden, const std::filesystem::path& destination)
    {
        if (::renameat2 (AT_FDCWD, hidden.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return false;
        if (::link (hidden.c_str(), destination.c_str()) != 0)
        {
            if (errno != EPERM && errno != ENOTSUP)
                return false;
            if (! copyToNewFile (hidden, destination))
                return false;
        }
        ::unlink (hidden.c_str()); // the destination is whole either way; the destructor tries again
        return true;
    }
} // namespace

bool PartialFile::restart()
{
    return ::ftruncate (fd.get(), 0) == 0;
}

std::int64_t PartialFile::size() const
{
    struct stat info
    {
    };
    return ::fstat (fd.get(), &info) == 0 ? static_cast<std::int64_t> (info.st_size) : 0;
}

std::filesystem::path PartialFile::keep() &&
{
    fd = FileDescriptor (-1);
    return std::exchange (hidden, {});
}

bool PartialFile::commit()
{
    // The bytes are on the disk and the close reported no error before the file may say "whole".
    if (::fsync (fd.get()) != 0 || ! closeReportingErrors (fd))
        return false;
    if (! takeNameWithoutReplacing (hidden, destination))
        return false;
    hidden.clear();
    PartialFileLedger::leave (std::exchange (ledgerEntry, {}));
    return true;
}
} // namespace tsh
