#include "FileBytes.h"
#include "FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tsh
{
std::optional<std::string> readFileBytes (const std::filesystem::path& file)
{
    std::error_code error;
    if (std::filesystem::is_directory (file, error))
        return std::nullopt;

    std::ifstream in (file, std::ios::binary);
    if (! in)
        return std::nullopt;

    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move (bytes).str();
}

std::optional<std::string> readRegularFile (const std::filesystem::path& file, size_t largest)
{
    return readRegularFileAt (AT_FDCWD, file, largest);
}

namespace
{
    std::error_code lastError()
    {
        return {errno, std::generic_category()};
    }

    FileRead readExplained (int folder, const std::filesystem::path& file, size_t largest)
    {
        // Non-blocking open, so that a pipe in the file's place cannot stall the caller.
        FileDescriptor fd (::openat (folder, file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (fd.get() < 0)
            return {std::nullopt, lastError()};

        struct stat status
        {
        };
        if (::fstat (fd.get(), &status) != 0)
            return {std::nullopt, lastError()};
        if (S_ISDIR (status.st_mode))
            return {std::nullopt, std::make_error_code (std::errc::is_a_directory)};
        if (! S_ISREG (status.st_mode))
            return {std::nullopt, std::make_error_code (std::errc::invalid_argument)};
        if (static_cast<size_t> (status.st_size) > largest)
            return {std::nullopt, std::make_error_code (std::errc::file_too_large)};

        // One spare byte beyond the size: a read that leaves it empty has met the end of the file,
        // which spares a second read for each of the thousands of small files a scan reads. A file
        // that got longer fills it, and the buffer grows until a read comes up short.
        std::string text (static_cast<size_t> (status.st_size) + 1, '\0');
        size_t filled = 0;
        for (;;)
        {
            if (filled == text.size())
                text.resize (text.size() * 2);
            const size_t wanted = text.size() - filled;
            auto got = ::read (fd.get(), text.data() + filled, wanted);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return {std::nullopt, lastError()};
            filled += static_cast<size_t> (got);
            if (filled > largest)
                return {std::nullopt, std::make_error_code (std::errc::file_too_large)};
            if (static_cast<size_t> (got) < wanted)
                break;
        }
        text.resize (filled);
        return {std::move (text), {}};
    }
} // namespace

FileRead readRegularFileExplained (const std::filesystem::path& file, size_t largest)
{
    return readExplained (AT_FDCWD, file, largest);
}

std::optional<std::string> readRegularFileAt (int folder, const std::filesystem::path& file, size_t largest)
{
    return readExplained (folder, file, largest).bytes;
}
} // namespace tsh
