#include "UserFolders.h"
#include "UserPlaces.h"

#include <cstdlib>

namespace tsh
{
std::filesystem::path downloadsFolder()
{
    // The folder the choosers' places call Downloads, read anew as they are: GLib's answer is read
    // once per process and knows no Downloads without a user-dirs file.
    const auto home = userHomeFolder();
    const auto downloads = userDirectory (userConfigFolder() / "user-dirs.dirs", "DOWNLOAD", home).value_or (home / "Downloads");
    std::error_code error;
    return std::filesystem::is_directory (downloads, error) ? downloads : home;
}

std::filesystem::path userDataFolder()
{
    if (auto* data = std::getenv ("XDG_DATA_HOME"); data != nullptr && *data == '/')
        return data;
    if (auto* home = std::getenv ("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path (home) / ".local" / "share";
    return std::filesystem::temp_directory_path();
}
} // namespace tsh
