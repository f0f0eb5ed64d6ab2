/*
 * Asks GLib for the download directory, using the home directory when that is null or not an
 * existing directory.
 */
#include "UserFolders.h"

#include <glib.h>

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
} // namespace tsh
