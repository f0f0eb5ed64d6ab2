// The release page: whatever the page holds, a release found on it is a link of the installer
// pattern on the release host, and its version is the one the link carries.
#include "BuildSettings.h"
#include "FuzzInput.h"
#include "platform/network/AsciiText.h"
#include "records/HubRelease.h"
#include "records/ProductVersion.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace tsh;
    auto page = fuzz::text (data, size);

    auto release = HubRelease::published (page);
    if (! release)
        return 0;

    const auto& version = release->version;
    auto dots = std::count (version.begin(), version.end(), '.');
    fuzz::require (dots == 2 && version.find_first_not_of ("0123456789.") == std::string::npos && ! version.starts_with (".") &&
                       ! version.ends_with (".") && version.find ("..") == std::string::npos,
                   "a release's version is three runs of digits");

    auto expected = "https://" + std::string (build::releaseHost) + "/hub/macos/tindle-sounds-hub-" + version + "-macos.pkg";
    fuzz::require (asciiLowercase (release->url.text()) == expected, "a release is a link of the installer pattern");
    fuzz::require (asciiLowercase (release->url.scheme()) == "https" &&
                       asciiLowercase (release->url.host()) == build::releaseHost && ! release->url.port(),
                   "a release is on the release host");
    fuzz::require (asciiLowercase (page).find (expected) != std::string::npos, "a release's link is on the page");

    release->newer (build::hubVersion);
    return 0;
}
