#include "HubRelease.h"
#include "ProductVersion.h"
#include "BuildSettings.h"

#include <regex>

namespace tsh
{
namespace
{
    std::string literal (std::string_view text)
    {
        static const std::regex special (R"([.^$|()\[\]{}*+?\\/])");
        return std::regex_replace (std::string (text), special, R"(\$&)");
    }

    const std::regex& installerLink()
    {
        static const std::regex pattern ("href\\s*=\\s*[\"'](https://" + literal (build::releaseHost)
                                             + "/hub/macos/Tindle-Sounds-Hub-([0-9]+\\.[0-9]+\\.[0-9]+)-macOS\\.pkg)[\"']",
                                         std::regex::ECMAScript | std::regex::icase);
        return pattern;
    }
} // namespace

std::optional<HubRelease> HubRelease::published (std::string_view page)
{
    std::optional<HubRelease> best;
    for (std::cregex_iterator match (page.data(), page.data() + page.size(), installerLink()), end; match != end; ++match)
    {
        auto url = Url::parse ((*match)[1].str());
        if (! url)
            continue;
        HubRelease release { (*match)[2].str(), *url };
        if (! best)
        {
            best = std::move (release);
            continue;
        }
        auto current = ProductVersion::components (best->version);
        auto later = ProductVersion::components (release.version);
        if (current && later && *current < *later)
            best = std::move (release);
    }
    return best;
}

bool HubRelease::newer (std::string_view than) const
{
    return ProductVersion::newer (version, than);
}
} // namespace tsh
