#pragma once

#include "FileBytes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tsh
{
/** The program's own resources: the "Resources" folder installed beside the executable. */
class BundleResources
{
public:
    explicit BundleResources (std::filesystem::path folder);

    /** The "Resources" folder beside the running executable, in the build tree and when installed alike. */
    static BundleResources besideExecutable();

    /** The resource folder, when it exists. */
    std::optional<std::filesystem::path> folder() const;

    /** The file "name.type" in the resource folder, when it exists. */
    std::optional<std::filesystem::path> url (std::string_view name, std::string_view type) const;

    /** The bytes of "name.type"; no value when it is missing or unreadable. */
    std::optional<std::string> read (std::string_view name, std::string_view type) const;

    /** "CFBundleShortVersionString" of the program's own bundle information ("Info.plist"); empty when absent or not text. */
    std::string shortVersion() const;

private:
    std::filesystem::path root;
};
} // namespace tsh
