/*
 * Pins down which addresses count as the shop and which as a source of deliveries, and how the
 * addresses of the site's actions are built. The hosts come from the build settings, and the
 * tables assemble their addresses from them. Each row is parsed first and then judged by shop or
 * delivery.
 */
#include "site/SiteAddresses.h"
#include "site/SiteContract.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    const std::string site (build::siteHost);
    const std::string storage1 (build::storageHosts[0]);
    const std::string storage2 (build::storageHosts[1]);

    // The parse result is dereferenced unchecked, so every row, refused ones included, must be
    // text that Url::parse accepts.
    bool isShop (const std::string& text)
    {
        return shop (*Url::parse (text));
    }
    bool isDelivery (const std::string& text)
    {
        return delivery (*Url::parse (text));
    }

    TEST (SiteAddresses, EndpointBuildsTheActionAddress)
    {
        EXPECT_EQ (endpoint ("library").text(), "https://" + site + "/wp-admin/admin-post.php?action=tsh_library");
        EXPECT_EQ (endpoint ("entry").text(), "https://" + site + "/wp-admin/admin-post.php?action=tsh_entry");
        EXPECT_TRUE (shop (endpoint ("register")));
    }

    TEST (SiteAddresses, ShopAcceptsOnlyTheSiteOverHttpsOnPort443)
    {
        // The host is matched without regard to case, but the scheme has to be in lower case. User
        // details do not change the verdict, and www is the one subdomain let in.
        const std::pair<std::string, bool> cases[] = {
            {"https://" + site + "/", true},
            {"https://www." + site + "/my-account/", true},
            {"https://WWW." + site + "/", true},
            {"https://" + site + ":443/", true},
            {"https://user:secret@" + site + "/", true},
            {"HTTPS://" + site + "/", false},
            {"http://" + site + "/", false},
            {"https://" + site + ":8443/", false},
            {"https://shop." + site + "/", false},
            {"https://" + site + ".evil.example/", false},
            {"https:///path", false},
            {"/relative", false},
        };

        for (const auto& [text, expected] : cases)
            EXPECT_EQ (isShop (text), expected) << text;
    }

    TEST (SiteAddresses, DeliveryAcceptsTheBucketInBothForms)
    {
        // The bucket is either the first label of the host or the first segment of the path, and
        // the path form needs something after it. Dot segments are resolved before the bucket is
        // read: "/tindlesounds26/../otherbucket/file.pkg" becomes "/otherbucket/file.pkg" and is
        // refused, while "/otherbucket/../tindlesounds26/file.pkg" ends in the right bucket.
        // Percent escapes are decoded too, so "%32%36" reads as "26".
        const std::pair<std::string, bool> cases[] = {
            {"https://tindlesounds26." + storage1 + "/file.pkg", true},
            {"https://tindlesounds26." + storage2 + "/file.pkg", true},
            {"https://" + storage1 + "/tindlesounds26/file.pkg", true},
            {"https://" + storage2 + "/tindlesounds26/a/b.zip", true},
            {"https://" + storage1 + ":443/tindlesounds26/file.pkg", true},
            {"https://TindleSounds26." + storage1 + "/file.pkg", true},
            {"https://" + storage1 + "/tindlesounds26", false},
            {"https://" + storage1 + "/otherbucket/tindlesounds26/file.pkg", false},
            {"https://other." + storage1 + "/file.pkg", false},
            {"https://tindlesounds26." + storage1 + ":8443/file.pkg", false},
            {"http://tindlesounds26." + storage1 + "/file.pkg", false},
            {"https://" + site + "/tindlesounds26/file.pkg", false},
            // The bucket as the request names it, once dot segments are gone: these once passed
            // on their text and reached another bucket (found by fuzz-trust).
            {"https://" + storage1 + "/tindlesounds26/../otherbucket/file.pkg", false},
            {"https://" + storage1 + "/tindlesounds26/%2E%2e/otherbucket/file.pkg", false},
            {"https://" + storage1 + "/tindlesounds26%2F..%2Fotherbucket/file.pkg", false},
            {"https://" + storage1 + "/tindlesounds26/a/../file.pkg", true},
            {"https://" + storage1 + "/otherbucket/../tindlesounds26/file.pkg", true},
            {"https://" + storage1 + "/tindlesounds%32%36/file.pkg", true},
        };

        for (const auto& [text, expected] : cases)
            EXPECT_EQ (isDelivery (text), expected) << text;
    }
} // namespace
} // namespace tsh
