/*
 * Builds the install roots afresh on each call, so a changed HOME shows in the next result; "/" is
 * in the list even without a home.
 */
#include "InstallRoots.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tsh
{
std::filesystem::path homeFolder()
{
    // An empty HOME counts as unset.
    if (const char* home = std::getenv ("HOME"); home != nullptr && *home != '\0')
        return home;

    if (const passwd* entry = ::getpwuid (::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

std::vector<std::filesystem::path> standardInstallRoots()
{
    std::vector<std::filesystem::path> roots{"/"};
    if (auto home = homeFolder(); ! home.empty())
        roots.push_back (home);
    return roots;
}
} // namespace tsh
