/*
 * Checks how `Url` splits text into parts, which text it refuses, and how `resolve` combines a
 * reference with a base. `parse` and `resolve` return optionals, so the tests assert a value
 * before they read its parts.
 */
#include "platform/network/Url.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    TEST (Url, ParsesTheParts)
    {
        auto url = Url::parse ("https://user:pw@Shop.Example:8443/a%20b/c?x=1&y=%2F&z&=v#frag");
        ASSERT_TRUE (url.has_value());
        EXPECT_EQ (url->scheme(), "https");
        // The host keeps its capitals and comes without the user part before the `@`.
        EXPECT_EQ (url->host(), "Shop.Example");
        EXPECT_EQ (url->port(), 8443);
        EXPECT_EQ (url->rawPath(), "/a%20b/c");
        EXPECT_EQ (url->path(), "/a b/c");
        EXPECT_EQ (url->fragment(), "frag");

        auto items = url->queryItems();
        ASSERT_TRUE (items.has_value());
        // A name without `=` has no value, which differs from an empty one, and `=v` has an empty
        // name. Values come decoded, so `%2F` reads as a slash.
        const std::vector<QueryItem> expected{{"x", "1"}, {"y", "/"}, {"z", std::nullopt}, {"", "v"}};
        EXPECT_EQ (*items, expected);
    }

    TEST (Url, RefusesTextOutsideTheUriAlphabet)
    {
        // Among these are cut-off or non-hex escapes, raw UTF-8 bytes, a port above 65535 and an
        // unclosed bracket.
        for (auto text :
             {"", "https://a b/", "https://x/%", "https://x/%4", "https://x/%zz", "https://x/\xc3\xa9", "https://x/<script>",
              "1http://x", "https://x:99999/", "https://x:8a/", "https://[::1/", "https://x/\""})
            EXPECT_FALSE (Url::parse (text).has_value()) << text;

        // A scheme is not required: a path or a bare word parses as a relative reference.
        for (auto text : {"https://x", "https://[::1]:443/", "mailto:someone@example.com", "/relative/path?q", "file"})
            EXPECT_TRUE (Url::parse (text).has_value()) << text;
    }

    TEST (Url, ResolvesReferencesAgainstABase)
    {
        auto base = Url::parse ("https://shop.example/my-account/downloads/?page=2");
        ASSERT_TRUE (base.has_value());

        // The base path ends in a slash, so `file.zip` lands inside `downloads/` and `../` climbs
        // out of it. A lone query replaces the old one, while a lone fragment keeps it.
        const std::pair<const char*, const char*> cases[] = {
            {"?download_file=7&key=k", "https://shop.example/my-account/downloads/?download_file=7&key=k"},
            {"/?download_file=7", "https://shop.example/?download_file=7"},
            {"../orders/", "https://shop.example/my-account/orders/"},
            {"file.zip", "https://shop.example/my-account/downloads/file.zip"},
            {"//other.example/x", "https://other.example/x"},
            {"https://elsewhere.example/y", "https://elsewhere.example/y"},
            {"#top", "https://shop.example/my-account/downloads/?page=2#top"},
            // A reference with a scheme and no authority gets none from the base: it once came out
            // as "https://elsewhere.example/y", a host the reference never named.
            {"https:elsewhere.example/y", "https:elsewhere.example/y"},
        };

        for (const auto& [reference, expected] : cases)
        {
            auto resolved = base->resolve (reference);
            ASSERT_TRUE (resolved.has_value()) << reference;
            EXPECT_EQ (resolved->text(), expected) << reference;
        }
    }

    TEST (Url, AResolvedPathNeverReadsAsAnAuthorityOrAScheme)
    {
        auto base = Url::parse ("tindle:a/b");
        ASSERT_TRUE (base.has_value());
        // Dropping the `/.` would leave a path starting with `//`, which after `tindle:` would
        // read as a host.
        auto resolved = base->resolve ("/.//elsewhere.example/y");
        ASSERT_TRUE (resolved.has_value());
        EXPECT_FALSE (resolved->hasAuthority());
        EXPECT_EQ (resolved->path(), "/.//elsewhere.example/y");

        auto relativeBase = Url::parse ("t");
        ASSERT_TRUE (relativeBase.has_value());
        // Here the base has no scheme, so without the leading `./` the result would read as an
        // `https` address.
        resolved = relativeBase->resolve ("./https:elsewhere.example");
        ASSERT_TRUE (resolved.has_value());
        EXPECT_EQ (resolved->scheme(), "");
        EXPECT_EQ (resolved->path(), "./https:elsewhere.example");
    }
} // namespace
} // namespace tsh
