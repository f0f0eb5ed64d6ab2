#include "PartialFile.h"

#include <fcntl.h>
#include <stdio.h>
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
        FileDescriptor fd (::open (hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() >= 0)
            return PartialFile (std::move (fd), std::move (hidden), destination);
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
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
{
}

PartialFile& PartialFile::operator= (PartialFile&& other) noexcept
{
    std::swap (fd, other.fd);
    std::swap (hidden, other.hidden);
    std::swap (destination, other.destination);
    return *this;
}

PartialFile::~PartialFile()
{
    if (! hidden.empty())
        ::unlink (hidden.c_str());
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

bool PartialFile::commit()
{
    if (::renameat2 (AT_FDCWD, hidden.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0)
        return false;
    hidden.clear();
    return true;
}
} // namespace tsh
