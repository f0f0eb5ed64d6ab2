#include "records/HubRelease.h"
#include "BuildSettings.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    const std::string host = std::string (build::releaseHost);

    std::string link (const std::string& version, const std::string& quote = "\"")
    {
        return "<a href=" + quote + "https://" + host + "/hub/macos/Tindle-Sounds-Hub-" + version + "-macOS.pkg" + quote +
               ">Hub</a>";
    }

    TEST (HubRelease, TheNewestLinkedInstallerByNumericComponents)
    {
        struct Case
        {
            std::string page;
            std::optional<std::string> version;
            const char* why;
        };
        auto dotsAnywhere = host;
        std::replace (dotsAnywhere.begin(), dotsAnywhere.end(), '.', 'x');
        const Case cases[] = {
            {link ("1.4.2") + link ("1.10.0") + link ("1.9.9"), "1.10.0", "numeric comparison per component"},
            {link ("2.0.0", "'") + "<a href = \"x\">", "2.0.0", "single quotes"},
            {"<A HREF='HTTPS://" + host + "/HUB/MACOS/TINDLE-SOUNDS-HUB-1.2.3-MACOS.PKG'>", "1.2.3", "any case"},
            {"<a href  =\n  \"https://" + host + "/hub/macos/Tindle-Sounds-Hub-3.0.1-macOS.pkg'>", "3.0.1",
             "space and mixed quotes"},
            {link ("1.2"), std::nullopt, "two components"},
            {link ("1.2.3.4"), std::nullopt, "four components"},
            {"<a href=\"http://" + host + "/hub/macos/Tindle-Sounds-Hub-1.2.3-macOS.pkg\">", std::nullopt, "http"},
            {"<a href=\"https://other.example/hub/macos/Tindle-Sounds-Hub-1.2.3-macOS.pkg\">", std::nullopt, "another host"},
            {"<a href=\"https://" + dotsAnywhere + "/hub/macos/Tindle-Sounds-Hub-1.2.3-macOS.pkg\">", std::nullopt,
             "dots are literal"},
            {"<a href=\"https://" + host + "/hub/windows/Tindle-Sounds-Hub-1.2.3-macOS.pkg\">", std::nullopt,
             "another platform folder"},
            {"<a href=\"https://" + host + "/hub/macos/Tindle-Sounds-Hub-1.2.3-macOSxpkg\">", std::nullopt,
             "the dot before pkg is literal"},
            {"no links at all", std::nullopt, "an empty page"},
        };
        for (const auto& [page, version, why] : cases)
        {
            auto release = HubRelease::published (page);
            ASSERT_EQ (release.has_value(), version.has_value()) << why;
            if (release)
            {
                EXPECT_EQ (release->version, *version) << why;
            }
        }
    }

    TEST (HubRelease, OfEqualVersionsTheEarlierLinkWins)
    {
        auto page = "<a href=\"https://" + host + "/hub/macos/Tindle-Sounds-Hub-1.0.0-macOS.pkg\">" + "<a href=\"https://" +
                    host + "/HUB/macos/Tindle-Sounds-Hub-1.0.0-macOS.pkg\">";
        auto release = HubRelease::published (page);
        ASSERT_TRUE (release);
        EXPECT_EQ (release->url.path(), "/hub/macos/Tindle-Sounds-Hub-1.0.0-macOS.pkg");
    }

    TEST (HubRelease, LongRunsOnAPageAreReadWithoutExhaustingTheStack)
    {
        // Each run once broke the page reading: its pattern matcher recursed once per character.
        const std::string runs[] = {
            "href" + std::string (1 << 20, ' ') + "=",
            "<a href=\"https://" + host + "/hub/macos/Tindle-Sounds-Hub-" + std::string (1 << 20, '7'),
            std::string (1 << 20, 'h'),
        };
        for (const auto& run : runs)
        {
            auto release = HubRelease::published (run + link ("4.5.6"));
            ASSERT_TRUE (release.has_value());
            EXPECT_EQ (release->version, "4.5.6");
        }
    }

    TEST (HubRelease, NewerOnlyWhenBothVersionsParse)
    {
        HubRelease release{"1.9.9", *Url::parse ("https://" + host + "/x.pkg")};
        EXPECT_TRUE (release.newer ("1.4.2"));
        EXPECT_FALSE (release.newer ("1.10.0"));
        EXPECT_FALSE (release.newer ("1.9.9"));
        EXPECT_FALSE (release.newer (""));
        EXPECT_FALSE (release.newer ("1.x"));
    }
} // namespace
} // namespace tsh
