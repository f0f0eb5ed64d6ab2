#include "UserFolders.h"

#include <glib.h>

#include <cstdlib>

namespace tsh
{
std::filesystem::path downloadsFolder()
{
    std::error_code error;
    if (const char* downloads = g_get_user_special_dir (G_USER_DIRECTORY_DOWNLOAD);
        downloads != nullptr && std::filesystem::is_directory (downloads, error))
        return downloads;
    return g_get_home_dir();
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
