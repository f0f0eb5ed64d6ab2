/*
 * Lists and reads folders through open descriptors, and creates, removes and locates folders by
 * path. A listing by path opens a short-lived OpenFolder and so takes the same route as a folder
 * held open, while reads below an open folder pass its descriptor to readRegularFileAt(). Listing
 * and opening show failure as an empty result; only making a temporary folder throws.
 */
#include "Folders.h"
#include "FileBytes.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tsh
{
namespace
{
    struct DirClose
    {
        void operator() (DIR* dir) const { ::closedir (dir); }
    };

    std::string makeUuid()
    {
        unsigned char bytes[16];
        if (RAND_bytes (bytes, sizeof (bytes)) != 1)
            throw std::system_error (std::make_error_code (std::errc::io_error), "no random bytes for a folder name");

        // Keeps the low four bits and sets the high four to 4: 0xAB becomes 0x4B, so the third
        // group begins with 4.
        bytes[6] = static_cast<unsigned char> ((bytes[6] & 0x0f) | 0x40); // version 4 (random)
        // Fixes the top two bits as 10: 0xFF becomes 0xBF, so the fourth group begins with 8, 9, A
        // or B.
        bytes[8] = static_cast<unsigned char> ((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant

        // 32 digits, four hyphens and the closing zero.
        char text[37];
        std::snprintf (text, sizeof (text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                       bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                       bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
        return text;
    }
} // namespace

namespace
{
    // Lists an open folder (the descriptor is duplicated, so the caller's stays open).
    std::vector<FolderEntry> listDescriptor (int folderFd)
    {
        std::vector<FolderEntry> entries;
        // closedir() also closes the descriptor under the stream, so the stream gets one of its
        // own.
        int own = ::fcntl (folderFd, F_DUPFD_CLOEXEC, 0);
        if (own < 0)
            return entries;
        std::unique_ptr<DIR, DirClose> dir (::fdopendir (own));
        // A failed fdopendir() has not taken the descriptor over, so it is closed by hand.
        if (dir == nullptr)
        {
            ::close (own);
            return entries;
        }

        while (const dirent* entry = ::readdir (dir.get()))
        {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;

            bool link = entry->d_type == DT_LNK;
            if (entry->d_type == DT_UNKNOWN)
            {
                // Some file systems do not fill the type in; ask for the entry itself.
                struct stat status
                {
                };
                // Looks at the link itself, not at its target; an entry that cannot be examined
                // counts as no link.
                link = ::fstatat (folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (status.st_mode);
            }
            entries.push_back ({std::move (name), link});
        }

        // readdir() promises no order. Names compare by character value, so "B" comes before "a".
        std::sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.name < b.name; });
        return entries;
    }
} // namespace

OpenFolder::OpenFolder (const std::filesystem::path& folder)
    : fd (::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

OpenFolder::~OpenFolder()
{
    if (fd >= 0)
        ::close (fd);
}

std::vector<FolderEntry> OpenFolder::list() const
{
    return isOpen() ? listDescriptor (fd) : std::vector<FolderEntry>{};
}

std::optional<std::string> OpenFolder::readRegularFile (const std::filesystem::path& relative, size_t largest) const
{
    return isOpen() ? readRegularFileAt (fd, relative, largest) : std::nullopt;
}

std::vector<FolderEntry> listFolder (const std::filesystem::path& folder)
{
    return OpenFolder (folder).list();
}

bool pathHasNoLinks (const std::filesystem::path& path)
{
    std::error_code error;
    // Fails for a path that does not exist, which gives false. The result is absolute, so a
    // relative path never matches.
    auto resolved = std::filesystem::canonical (path, error);
    return ! error && resolved == path.lexically_normal();
}

std::filesystem::path makeUniqueTemporaryFolder()
{
    std::error_code error;
    auto temporary = std::filesystem::temp_directory_path (error);
    if (error)
        throw std::system_error (error, "no temporary folder");

    auto folder = temporary / makeUuid();
    // mkdir() fails if the name is taken, even by a link, so the folder is new, and private from
    // its first moment.
    if (::mkdir (folder.c_str(), 0700) != 0)
        throw std::system_error (errno, std::generic_category(), "cannot create " + folder.string());
    return folder;
}

void removeFolderQuietly (const std::filesystem::path& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}

std::filesystem::path executableFolder()
{
    // The kernel's link names the file that runs; argv[0] may be a link or a bare name.
    std::error_code error;
    // If the link cannot be read, the result is an empty path.
    return std::filesystem::read_symlink ("/proc/self/exe", error).parent_path();
}
} // namespace tsh
