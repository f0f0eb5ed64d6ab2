/*
 * Finds and reads files in one resource folder. The disk is asked anew on each lookup, and read
 * and shortVersion both go through url, so a missing file gives no value or an empty text.
 */
#include "BundleResources.h"
#include "Folders.h"
#include "PropertyList.h"

namespace tsh
{
BundleResources::BundleResources (std::filesystem::path folder)
    : root (std::move (folder))
{
}

BundleResources BundleResources::besideExecutable()
{
    return BundleResources (executableFolder() / "Resources");
}

std::optional<std::filesystem::path> BundleResources::folder() const
{
    // With an error code the test answers false for a folder it cannot examine, and does not
    // throw.
    std::error_code error;
    if (std::filesystem::is_directory (root, error))
        return root;
    return std::nullopt;
}

std::optional<std::filesystem::path> BundleResources::url (std::string_view name, std::string_view type) const
{
    auto file = root / (std::string (name) + "." + std::string (type));
    std::error_code error;
    if (std::filesystem::is_regular_file (file, error))
        return file;
    return std::nullopt;
}

std::optional<std::string> BundleResources::read (std::string_view name, std::string_view type) const
{
    auto file = url (name, type);
    return file ? readFileBytes (*file) : std::nullopt;
}
std::string BundleResources::shortVersion() const
{
    auto file = url ("Info", "plist");
    if (! file)
        return {};
    auto information = PropertyList::read (*file);
    // An unreadable list and a missing key both come out as empty, as a missing file does above.
    return information ? information->string ("CFBundleShortVersionString").value_or ("") : std::string();
}
} // namespace tsh
