/*
 * Checks how the newest installer link is found in a web page and compared with another version.
 * `published` searches page text for links of one exact shape and picks the highest version.
 * `publishedInBody` takes raw bytes and gives a result only if they are short enough and strictly
 * valid UTF-8. `newer` then compares the release found with a given version. The links are built
 * from the configured host, so the tests follow the build settings.
 */
#include "records/HubRelease.h"
#include "BuildSettings.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    const std::string host = std::string (build::releaseHost);

    // The same quote character goes on both sides of the address; cases that need mixed quotes or
    // other spacing write the tag out themselves.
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
        // Replaces the host's dots with "x", as in "a.b" becoming "axb". A pattern that left its
        // dots unescaped would accept that other host.
        auto dotsAnywhere = host;
        std::replace (dotsAnywhere.begin(), dotsAnywhere.end(), '.', 'x');
        // In the first case 1.10.0 wins over 1.9.9 because 10 is more than 9, although as text it
        // would sort lower. It stands in the middle, so taking the first or the last link would
        // fail too. Most refused cases change a single part of a good link.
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
            // Also guards the comparison below: once both sides agree on having a value,
            // `*version` is read only when there is one.
            ASSERT_EQ (release.has_value(), version.has_value()) << why;
            if (release)
            {
                EXPECT_EQ (release->version, *version) << why;
            }
        }
    }

    TEST (HubRelease, OfEqualVersionsTheEarlierLinkWins)
    {
        // The versions are equal and only the folder's case differs, so the path of the result
        // tells which link was chosen. It also shows that the address keeps the spelling it has on
        // the page.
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
            // Each run is 1,048,576 characters or slightly more and looks like the start of a link
            // without completing one. The good link after it must still be found, so a failed
            // partial match may not end the search.
            auto release = HubRelease::published (run + link ("4.5.6"));
            ASSERT_TRUE (release.has_value());
            EXPECT_EQ (release->version, "4.5.6");
        }
    }

    TEST (HubRelease, ABodyIsReadOnlyWhenAStrictDecoderReadsItAndItIsNotTooLong)
    {
        struct Case
        {
            std::string after; // bytes after a page with one installer link
            bool read;
            const char* why;
        };
        using namespace std::string_literals;
        // The cases with a NUL need the `s` suffix, since a plain literal would be cut off at the
        // first NUL when it becomes a string. Overlong forms spend more bytes than a character
        // needs: C0 AF carries the value 2F, a slash, which fits in one byte. Several bad
        // sequences follow a NUL to show that checking does not stop there.
        const Case cases[] = {
            {"", true, "plain text"},
            {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9", true, "two, three and four bytes"},
            {"\xf4\x8f\xbf\xbf", true, "U+10FFFF, the last character"},
            {"\xee\x80\x80\xed\x9f\xbf", true, "U+E000 and U+D7FF beside the surrogates"},
            {"a\0b"s, true, "a NUL is a character"},
            {"\xc0\xaf", false, "an overlong two-byte slash"},
            {"\xc1\xbf", false, "an overlong two-byte form of U+007F"},
            {"\xe0\x80\xaf", false, "an overlong three-byte slash"},
            {"\xe0\x9f\xbf", false, "an overlong three-byte form of U+07FF"},
            {"\xf0\x80\x80\xaf", false, "an overlong four-byte slash"},
            {"\xf0\x8f\xbf\xbf", false, "an overlong four-byte form of U+FFFF"},
            {"\xed\xa0\x80", false, "the first high surrogate"},
            {"\xed\xbf\xbf", false, "the last low surrogate"},
            {"\xed\xa0\xbd\xed\xb2\xa9", false, "a surrogate pair as CESU-8 writes it"},
            {"\xf4\x90\x80\x80", false, "above U+10FFFF"},
            {"\xf5\x80\x80\x80", false, "a lead byte above F4"},
            {"\xf8\x88\x80\x80\x80", false, "a five-byte form"},
            {"\xff", false, "a byte no UTF-8 has"},
            {"\x80", false, "a stray continuation byte"},
            {"\xc3", false, "a sequence cut off at the end"},
            {"\xe2\x82", false, "a three-byte sequence cut off at the end"},
            {"\xe2(\xa1", false, "a sequence broken by an ASCII byte"},
            {"\0\xff"s, false, "a bad byte after a NUL"},
            {"\0\xc0\x80"s, false, "the overlong NUL after a NUL"},
            {"x\0\xed\xa0\x80"s, false, "a surrogate after a NUL"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.why);
            // The valid link comes before the bytes under test, so a refusal can only come from
            // those bytes. One bad sequence at the end is enough to reject the whole body.
            auto release = HubRelease::publishedInBody (link ("2.4.6") + c.after);
            EXPECT_EQ (release.has_value(), c.read);
            if (release)
            {
                EXPECT_EQ (release->version, "2.4.6");
            }
        }

        auto page = link ("2.4.6");
        // Pads with spaces to the exact limit, which leaves the link intact as long as the limit
        // exceeds its length. The size is inclusive, and the single space added next tips it over.
        page.resize (HubRelease::largestPage, ' ');
        EXPECT_TRUE (HubRelease::publishedInBody (page).has_value()) << "a page of exactly the largest size";
        page.push_back (' ');
        EXPECT_FALSE (HubRelease::publishedInBody (page).has_value()) << "one byte more";
    }

    TEST (HubRelease, NewerOnlyWhenBothVersionsParse)
    {
        // The address only has to parse, because `newer` is asked about versions alone.
        HubRelease release{"1.9.9", *Url::parse ("https://" + host + "/x.pkg")};
        EXPECT_TRUE (release.newer ("1.4.2"));
        // Components compare as numbers, so 1.9.9 is older than 1.10.0.
        EXPECT_FALSE (release.newer ("1.10.0"));
        EXPECT_FALSE (release.newer ("1.9.9"));
        // A version that cannot be read gives false, so an unknown version is never taken as a
        // reason to call the release newer.
        EXPECT_FALSE (release.newer (""));
        EXPECT_FALSE (release.newer ("1.x"));
    }
} // namespace
} // namespace tsh
