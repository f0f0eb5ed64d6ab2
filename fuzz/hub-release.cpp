// The release page: whatever the page holds, a release found on it is a link of the installer
// pattern on the release host, and its version is the one the link carries; a body off the network
// is read only when it is UTF-8 as a strict decoder reads it (checked against a decoder written
// another way: by bits, and by encoding each character back in its shortest form).
#include "BuildSettings.h"
#include "FuzzInput.h"
#include "platform/network/AsciiText.h"
#include "platform/text/StrictUtf8.h"
#include "records/HubRelease.h"
#include "records/ProductVersion.h"

#include <algorithm>
#include <string>

namespace
{
/** Decodes by the bits of each byte, then requires the shortest form of a character that may be encoded. */
bool decodesAndReencodesTheSame (std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();)
    {
        const auto lead = static_cast<unsigned char> (bytes[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        char32_t character = length == 1 ? lead : lead & (0x7f >> length);
        for (size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char> (bytes[i + k]);
            if ((next >> 6) != 0x2)
                return false;
            character = (character << 6) | (next & 0x3f);
        }
        const size_t shortest = character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
        if (shortest != length || (character >= 0xd800 && character <= 0xdfff) || character > 0x10ffff)
            return false;
        i += length;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace tsh;
    auto page = fuzz::text (data, size);

    fuzz::require (strictUtf8 (page) == decodesAndReencodesTheSame (page), "the UTF-8 check is a strict decoder's");
    auto fromBody = HubRelease::publishedInBody (page);
    fuzz::require (! fromBody || (strictUtf8 (page) && page.size() <= HubRelease::largestPage),
                   "a body is read only when it is strict UTF-8 and not too long");
    fuzz::require (! strictUtf8 (page) || page.size() > HubRelease::largestPage || fromBody == HubRelease::published (page),
                   "a readable body gives the page's release");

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
