#pragma once

#include <filesystem>

namespace tsh
{
/** The user's Downloads folder as the desktop names it (XDG user directories), else the home folder. */
std::filesystem::path downloadsFolder();

/**
    The user's data folder: "$XDG_DATA_HOME" when it is an absolute path, else "~/.local/share",
    else the temporary folder. Read anew on each call, so a changed environment is seen.
*/
std::filesystem::path userDataFolder();
} // namespace tsh
