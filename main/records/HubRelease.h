#pragma once

#include "platform/network/Url.h"

#include <optional>
#include <string>
#include <string_view>

namespace tsh
{
/** A published Hub installer. */
struct HubRelease
{
    /** The key of the Hub's own download among the transfers and in the download status. */
    static constexpr const char* transferID = "tindle-sounds-hub";

    std::string version;
    Url url;

    /**
        The newest Hub installer linked from a page: links "https://" + the release host +
        "/hub/macos/Tindle-Sounds-Hub-X.Y.Z-macOS.pkg" in href attributes, in any case; of equal
        versions the earlier link.
    */
    static std::optional<HubRelease> published (std::string_view page);

    /** The most of a release page that is read; a longer answer is no release page. */
    static constexpr size_t largestPage = 1'048'576;

    /**
        The release a release page's body names, as it came off the network: none when it is
        longer than largestPage or is not UTF-8 text (as a strict decoder reads it).
    */
    static std::optional<HubRelease> publishedInBody (std::string_view body);

    /** Whether this release's version is strictly higher than the given one; false when either does not parse. */
    bool newer (std::string_view than) const;

    bool operator== (const HubRelease&) const = default;
};
} // namespace tsh
