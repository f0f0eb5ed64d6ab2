#pragma once

#include <filesystem>

namespace tsh
{
/** The user's Downloads folder as the desktop names it (XDG user directories), else the home folder. */
std::filesystem::path downloadsFolder();
} // namespace tsh
