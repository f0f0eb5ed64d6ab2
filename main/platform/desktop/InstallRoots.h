#pragma once

#include <filesystem>
#include <vector>

namespace tsh
{
/** The folders below which products are installed, in search order: the system root, then the user's home. */
std::vector<std::filesystem::path> standardInstallRoots();

/** The user's home folder: $HOME, else the password database's entry; empty when neither is known. */
std::filesystem::path homeFolder();
} // namespace tsh
