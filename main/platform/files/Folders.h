#pragma once

#include "FileBytes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tsh
{
/** One entry of a folder listing. */
struct FolderEntry
{
    std::string name;
    bool symbolicLink = false; // the entry itself is a link (whatever it points to)
};

/**
    The direct children of a folder (hidden ones included, "." and ".." not), sorted by name so a
    listing is the same every time. A missing or unreadable folder lists as empty.
*/
std::vector<FolderEntry> listFolder (const std::filesystem::path&);

/**
    A folder held open, so that files below it are reached without walking its whole path again
    for each one: a scan reads thousands of small files in a dozen folders.
*/
class OpenFolder
{
public:
    /** Opens the folder; a missing or unreadable one is simply not open. */
    explicit OpenFolder (const std::filesystem::path&);
    ~OpenFolder();

    OpenFolder (const OpenFolder&) = delete;
    OpenFolder& operator= (const OpenFolder&) = delete;

    bool isOpen() const { return fd >= 0; }

    /** The open folder's descriptor, for reads relative to it; negative when it is not open. */
    int descriptor() const { return fd; }

    /** The folder's entries, as listFolder() gives them; empty when it is not open. */
    std::vector<FolderEntry> list() const;

    /** The bytes of a regular file at a path relative to the folder, as readRegularFile() reads them. */
    std::optional<std::string> readRegularFile (const std::filesystem::path& relative, size_t largest = anySize) const;

private:
    int fd = -1;
};

/** Whether the path's normal form names the same place as the path with every link in it resolved. */
bool pathHasNoLinks (const std::filesystem::path&);

/**
    Creates a new folder with a fresh UUID as its name in the user's temporary folder ($TMPDIR, else
    /tmp), readable by this user only; intermediate folders are not created. Throws std::system_error.
*/
std::filesystem::path makeUniqueTemporaryFolder();

/** Removes a folder and everything in it, ignoring failures: for cleaning up after another failure. */
void removeFolderQuietly (const std::filesystem::path&);

/**
    The folder holding the running executable's own file, symbolic links resolved: the same whether
    the program was started by its full path, through a link such as /usr/bin's, or by a bare name
    found on PATH.
*/
std::filesystem::path executableFolder();
} // namespace tsh
