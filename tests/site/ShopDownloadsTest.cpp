/*
 * Checks how download links read from the shop are added to the account library as grants. Links
 * are matched against a list of known releases, which supply the product, version and architecture
 * that a link does not carry. Two further rules guard that step: the script's answer must be a
 * list made up of texts, and it must belong to the session that is still signed in.
 */
#include "site/ShopDownloads.h"
#include "delivery/EffectDownload.h"

#include "BuildSettings.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    const std::string site (build::siteHost);

    // The parsed address is dereferenced without a check, so the link passed in must be one that
    // Url::parse accepts.
    Grant grant (const std::string& product, const std::string& link, std::optional<std::string> architecture = "x86_64")
    {
        return {product, "installer", "1.0", std::move (architecture), *Url::parse (link)};
    }

    AccountLibrary library()
    {
        return {"Demo Customer",
                *Url::parse ("https://" + site + "/wp-admin/admin-post.php?action=tsh_logout&_wpnonce=1"),
                {grant ("kelphall", "https://" + site + "/wp-admin/admin-post.php?action=tsh_fetch&grant=1")}};
    }

    EffectDownload release (std::string product, std::string productID, std::string key, std::string architecture,
                            std::string version)
    {
        EffectDownload entry;
        entry.product = std::move (product);
        entry.productID = std::move (productID);
        entry.downloadID = std::move (key);
        entry.architecture = std::move (architecture);
        entry.version = std::move (version);
        return entry;
    }

    // The two swellforge releases share the product ID 4821 and differ in key, so an ID alone
    // cannot tell which release a link means.
    const std::vector<EffectDownload> releases{
        release ("tindle-swellforge", "4821", "key-a", "universal", "1.3.0"),
        release ("tindle-driftforge", "4822", "key-b", "x86_64", "2.0.1"),
        release ("tindle-swellforge", "4821", "key-c", "arm64", "1.4.0"),
    };

    TEST (ShopDownloadsMerge, AppendsOneGrantPerReleaseAfterTheSiteGrants)
    {
        // Only two of the five links add a grant. The text that is no address is skipped, the
        // second key-a link is a duplicate, and the key-c link sits under /support/ instead of the
        // site root.
        const std::vector<std::string> links{
            "https://" + site + "/?download_file=4822&key=key-b&order=2",
            "not a url",
            "https://" + site + "/?download_file=4821&key=key-a&order=1",
            "https://" + site + "/?download_file=4821&key=key-a&order=3",
            "https://" + site + "/support/?download_file=4821&key=key-c",
        };
        auto merged = mergeShopDownloads (library(), links, std::span<const EffectDownload> (releases));

        EXPECT_EQ (merged.account, "Demo Customer");
        EXPECT_EQ (merged.logout, library().logout);
        // This stops the test when the count is wrong, so the indexed reads below stay in range.
        ASSERT_EQ (merged.grants.size(), 3u);
        EXPECT_EQ (merged.grants[0], library().grants[0]);
        // The new grants follow the order of the releases, not of the links: key-a comes first
        // although its link is third in the list. Of its two links, the earlier one (order=1) is
        // kept.
        EXPECT_EQ (merged.grants[1], (Grant{"tindle-swellforge", "installer", "1.3.0", "universal", *Url::parse (links[2])}));
        EXPECT_EQ (merged.grants[2], (Grant{"tindle-driftforge", "installer", "2.0.1", "x86_64", *Url::parse (links[0])}));
    }

    TEST (ShopDownloadsMerge, NoLinksKeepTheSiteGrants)
    {
        EXPECT_EQ (mergeShopDownloads (library(), {}, std::span<const EffectDownload> (releases)), library());
    }

    // An empty list is a valid answer and gives an empty vector, while std::nullopt means the
    // answer could not be used. One wrong entry, such as the 1 beside "a", rejects the whole list.
    TEST (ShopDownloadsResult, OnlyAListOfTextsCounts)
    {
        EXPECT_EQ (shopDownloadLinks ({true, false, nlohmann::json::array ({"a", "b"}), {}}),
                   (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ (shopDownloadLinks ({true, false, nlohmann::json::array(), {}}), std::vector<std::string>{});
        EXPECT_EQ (shopDownloadLinks ({true, false, nlohmann::json::array ({"a", 1}), {}}), std::nullopt);
        EXPECT_EQ (shopDownloadLinks ({true, false, "a", {}}), std::nullopt);
        EXPECT_EQ (shopDownloadLinks ({true, true, {}, {}}), std::nullopt);
        EXPECT_EQ (shopDownloadLinks ({false, false, {}, "Account downloads unavailable"}), std::nullopt);
    }

    TEST (ShopDownloadsResult, BelongsOnlyToTheSessionItWasStartedFor)
    {
        auto read = library();
        EXPECT_TRUE (sameSession (read, read));
        EXPECT_FALSE (sameSession (std::nullopt, read));
        auto other = read;
        other.account = "Someone Else";
        EXPECT_FALSE (sameSession (other, read));
        other = read;
        // Only the _wpnonce changes, from 1 to 2, so the same customer with a different logout
        // link counts as another session.
        other.logout = *Url::parse ("https://" + site + "/wp-admin/admin-post.php?action=tsh_logout&_wpnonce=2");
        EXPECT_FALSE (sameSession (other, read));
    }

} // namespace
} // namespace tsh
