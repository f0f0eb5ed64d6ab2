#pragma once

#include <filesystem>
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

/** Whether the path's normal form names the same place as the path with every link in it resolved. */
bool pathHasNoLinks (const std::filesystem::path&);

/**
    Creates a new folder with a fresh UUID as its name in the user's temporary folder ($TMPDIR, else
    /tmp), readable by this user only; intermediate folders are not created. Throws std::system_error.
*/
std::filesystem::path makeUniqueTemporaryFolder();

/** Removes a folder and everything in it, ignoring failures: for cleaning up after another failure. */
void removeFolderQuietly (const std::filesystem::path&);
} // namespace tsh
