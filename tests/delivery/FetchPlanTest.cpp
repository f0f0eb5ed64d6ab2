/*
 * Checks which of a session's grants may start a download, which verified entry is paired with
 * one, and how fetch links and progress text are judged on their own. planFetch takes the asked
 * grant, an optional session and the verified entries, and its result is read in two layers: no
 * plan means refusal, while a plan without an effect still lets the download go ahead. The links
 * are built from the configured site and storage hosts, so the cases follow the build settings.
 */
#include "delivery/FetchPlan.h"
#include "BuildSettings.h"
#include "delivery/TransferProgress.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    const std::string site = "https://" + std::string (build::siteHost);
    // Ends in an open grant parameter, so a case appends its own number and gets a distinct
    // address.
    const std::string fetchLink = site + "/wp-admin/admin-post.php?action=tsh_fetch&grant=";

    Grant grantOf (const std::string& product, const std::string& url, const std::string& kind = "installer")
    {
        // The parsed address is dereferenced unchecked, so callers must pass a URL that parses.
        return {product, kind, "1.0", "universal", *Url::parse (url)};
    }

    EffectDownload verified (const std::string& product, const std::string& productID, const std::string& downloadID)
    {
        EffectDownload entry;
        entry.product = product;
        entry.productID = productID;
        entry.downloadID = downloadID;
        entry.archive = product + ".zip";
        return entry;
    }

    TEST (FetchPlan, OnlyTheSessionsOwnShopLinksThatAreFetchActionsOrVerifiedStartADownload)
    {
        // The values 4821 and abc repeat the IDs of the first verified entry below, which is what
        // makes this link recognisable. The link with 9 and z matches neither entry and is
        // refused.
        const auto shopLink = site + "/?download_file=4821&key=abc";
        const auto storageLink = "https://" + std::string (build::storageHosts[0]) + "/tindlesounds26/file.pkg";
        const std::vector<EffectDownload> list{verified ("tindle-swellforge", "4821", "abc"),
                                               verified ("lanternverb", "77", "k")};

        struct Case
        {
            Grant asked;
            std::vector<Grant> session;
            std::optional<std::string> effect; // the paired entry's product; "" when no entry; none when refused
            const char* why;
        };
        auto fetchSwell = grantOf ("tindle-swellforge", fetchLink + "1");
        // lanternverb does have a verified entry, under 77 and k, but this link carries neither
        // value. The download is therefore allowed without an effect.
        auto fetchLantern = grantOf ("lanternverb", fetchLink + "2");
        auto shopSwell = grantOf ("tindle-swellforge", shopLink);
        auto shopOther = grantOf ("kelphall", site + "/?download_file=9&key=z");
        auto direct = grantOf ("kelphall", storageLink);
        auto manual = grantOf ("tindle-swellforge", fetchLink + "3", "manual");
        const Case cases[] = {
            {fetchSwell, {fetchSwell}, "tindle-swellforge", "the one product paired with a fetch-action link"},
            {fetchLantern, {fetchLantern}, "", "a fetch-action link for another product is paired only when recognised"},
            {shopSwell, {shopSwell}, "tindle-swellforge", "a shop link the verified entry recognises"},
            {shopOther, {shopOther}, std::nullopt, "a shop link that is neither a fetch action nor recognised"},
            {direct, {direct}, std::nullopt, "a session grant straight to storage is never downloaded"},
            {grantOf ("tindle-swellforge", fetchLink + "9"), {fetchSwell}, std::nullopt, "an address the session never granted"},
            {grantOf ("lanternverb", fetchLink + "1"), {fetchSwell}, std::nullopt, "another product's address"},
            {manual, {manual}, "", "only installers are paired with a verified entry"},
        };
        for (const auto& c : cases)
        {
            // The session holds just the grants of the case. In the two rows with a foreign
            // address, the asked grant differs from the session's in its URL or its product alone,
            // and that is enough to refuse it.
            AccountLibrary session{"Robin", *Url::parse (site + "/wp-admin/admin-post.php?action=tsh_logout"), c.session};
            auto plan = planFetch (c.asked, session, list);
            // Has to stop the test on a mismatch, because the expected effect is dereferenced
            // below whenever a plan exists.
            ASSERT_EQ (plan.has_value(), c.effect.has_value()) << c.why;
            if (plan)
            {
                EXPECT_EQ (plan->effect ? plan->effect->product : std::string(), *c.effect) << c.why;
            }
        }
        EXPECT_FALSE (planFetch (fetchSwell, std::nullopt, list)) << "without a session nothing is downloaded";
    }

    TEST (FetchPlan, FetchActionLinksAreTheAdminPostPathWithTheFetchAction)
    {
        EXPECT_TRUE (isFetchActionLink (*Url::parse (fetchLink + "1")));
        // With the parameters swapped, the action must be found by its name in the query and not
        // by its position.
        EXPECT_TRUE (isFetchActionLink (*Url::parse (site + "/wp-admin/admin-post.php?grant=1&action=tsh_fetch")));
        EXPECT_FALSE (isFetchActionLink (*Url::parse (site + "/wp-admin/admin-post.php?action=tsh_library")));
        EXPECT_FALSE (isFetchActionLink (*Url::parse (site + "/wp-admin/other.php?action=tsh_fetch")));
        // One extra letter shows that the action is compared whole, not as a prefix.
        EXPECT_FALSE (isFetchActionLink (*Url::parse (site + "/wp-admin/admin-post.php?action=tsh_fetchx")));
    }

    TEST (TransferProgress, PercentagesNeverPassAHundredAndUnknownTotalsShowBytes)
    {
        // Multiplying a count this large by 100 would overflow 64 bits. The maximum is odd, so
        // huge / 2 is just under half and gives 49%, not 50%.
        constexpr auto huge = std::numeric_limits<std::int64_t>::max();
        struct Case
        {
            std::int64_t completed, total;
            const char* text;
        };
        // Percentages round down (2 of 3 is 66%) and are held between 0 and 100. A total of zero
        // or less counts as unknown and switches to decimal byte units, with no decimals for KB,
        // one for MB and two for GB.
        for (auto [completed, total, text] :
             {Case{0, 100, "0%"}, Case{1, 3, "33%"}, Case{2, 3, "66%"}, Case{100, 100, "100%"}, Case{150, 100, "100%"},
              Case{huge - 1, huge, "99%"}, Case{huge / 2, huge, "49%"}, Case{-5, 100, "0%"}, Case{0, 0, "0 bytes"},
              Case{1, -1, "1 byte"}, Case{999, 0, "999 bytes"}, Case{12'345, 0, "12 KB"}, Case{12'345'678, 0, "12.3 MB"},
              Case{1'234'567'890, 0, "1.23 GB"}})
            EXPECT_EQ (progressText (completed, total), text) << completed << " of " << total;
    }
} // namespace
} // namespace tsh
