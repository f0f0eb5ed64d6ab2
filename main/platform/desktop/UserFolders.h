#pragma once

#include <filesystem>

namespace tsh
{
/**
    The user's Downloads folder as the desktop names it (the XDG user-dirs file), else by its usual
    name, while it is a folder; else the home folder. Read anew on each call.
*/
std::filesystem::path downloadsFolder();

/**
    The user's data folder: "$XDG_DATA_HOME" when it is an absolute path, else "~/.local/share",
    else the temporary folder. Read anew on each call, so a changed environment is seen.
*/
std::filesystem::path userDataFolder();
} // namespace tsh
