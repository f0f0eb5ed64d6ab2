/*
 * Checks how the site's JSON becomes grants and an account library, and that an error type keeps
 * its message. `decodeGrant` works on an already parsed value, while `parseAccountLibrary` takes
 * raw text and decodes the grants inside it. Both answer with an optional and accept all or
 * nothing. The tests start from a valid document, such as the one `grant` builds, and spoil one
 * part of a copy.
 */
#include "records/Grant.h"
#include "records/HubIssue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tsh
{
namespace
{
    using json = nlohmann::json;

    // Returns a fresh value on each call, so a test can erase or overwrite keys without affecting
    // another case.
    json grant()
    {
        return {{"product", "kelphall"},
                {"kind", "installer"},
                {"version", "2.1"},
                {"architecture", "arm64"},
                {"url", "https://tindlesounds.example/wp-admin/admin-post.php?action=tsh_fetch&id=4"}};
    }

    TEST (Grant, DecodesRequiredAndOptionalFields)
    {
        auto decoded = decodeGrant (grant());
        ASSERT_TRUE (decoded.has_value());
        EXPECT_EQ (decoded->product, "kelphall");
        EXPECT_EQ (decoded->kind, "installer");
        EXPECT_EQ (decoded->version, "2.1");
        EXPECT_EQ (decoded->architecture, "arm64");
        EXPECT_EQ (decoded->url.host(), "tindlesounds.example");

        // A missing architecture and an explicit null mean the same: the grant decodes and the
        // field stays empty.
        auto withoutArchitecture = grant();
        withoutArchitecture.erase ("architecture");
        ASSERT_TRUE (decodeGrant (withoutArchitecture).has_value());
        EXPECT_FALSE (decodeGrant (withoutArchitecture)->architecture.has_value());

        auto nullArchitecture = grant();
        nullArchitecture["architecture"] = nullptr;
        ASSERT_TRUE (decodeGrant (nullArchitecture).has_value());
        EXPECT_FALSE (decodeGrant (nullArchitecture)->architecture.has_value());

        // Unknown keys are ignored, so the site can add fields without breaking the decoding.
        auto extra = grant();
        extra["size"] = 1234;
        EXPECT_TRUE (decodeGrant (extra).has_value());
    }

    TEST (Grant, FailsAsAWholeOnAMissingKeyAWrongTypeOrABadUrl)
    {
        std::vector<json> cases;
        // Each required key is tried twice, once removed and once as a number, which gives eight
        // cases from four keys. Architecture is left out because its absence is allowed.
        for (auto key : {"product", "kind", "version", "url"})
        {
            auto missing = grant();
            missing.erase (key);
            cases.push_back (missing);

            auto wrongType = grant();
            wrongType[key] = 3;
            cases.push_back (wrongType);
        }
        auto numericArchitecture = grant();
        // Optional does not mean unchecked: null is accepted for this key, but a value of the
        // wrong type fails the whole grant.
        numericArchitecture["architecture"] = 64;
        cases.push_back (numericArchitecture);

        // A string is not enough; it must parse as a URL. These are empty, have a space in the
        // host, have a percent sign without two hex digits, and have a space in the scheme.
        for (auto badUrl : {"", "https://tindle sounds.example/", "https://example/%zz", "ht tp://x"})
        {
            auto withBadUrl = grant();
            withBadUrl["url"] = badUrl;
            cases.push_back (withBadUrl);
        }
        // Something other than an object must give an empty result too, not an exception from the
        // key lookup.
        cases.push_back (json::array());

        for (const auto& c : cases)
            EXPECT_FALSE (decodeGrant (c).has_value()) << c.dump();
    }

    TEST (AccountLibrary, DecodesTheSitesAnswer)
    {
        // The two grants are identical and both are expected back, so the decoder does not merge
        // duplicates. The greeting is an unknown key and is ignored.
        json library = {{"account", "Mira Quell"},
                        {"logout", "https://tindlesounds.example/wp-admin/admin-post.php?action=tsh_logout&token=ab12"},
                        {"grants", json::array ({grant(), grant()})},
                        {"greeting", "hello"}};

        auto decoded = parseAccountLibrary (library.dump());
        ASSERT_TRUE (decoded.has_value());
        EXPECT_EQ (decoded->account, "Mira Quell");
        EXPECT_EQ (decoded->logout.query(), "action=tsh_logout&token=ab12");
        EXPECT_EQ (decoded->grants.size(), 2u);

        // An account with no grants is valid. That differs from a missing "grants" key, which the
        // next test expects to be refused.
        library["grants"] = json::array();
        ASSERT_TRUE (parseAccountLibrary (library.dump()).has_value());
        EXPECT_TRUE (parseAccountLibrary (library.dump())->grants.empty());
    }

    TEST (AccountLibrary, RejectsAnythingButOneValidObject)
    {
        json good = {{"account", "Mira"}, {"logout", "https://tindlesounds.example/x"}, {"grants", json::array()}};

        // One incomplete grant beside a valid one spoils the whole library; it is not skipped.
        auto badGrant = good;
        badGrant["grants"] = json::array ({grant(), json{{"product", "x"}}});
        auto noGrants = good;
        noGrants.erase ("grants");
        auto badLogout = good;
        badLogout["logout"] = "not a url at all";

        // The later cases cover answers that are not one bare object: an HTML page, the good
        // object wrapped in an array, the good object with text after it, and an empty body.
        const std::string cases[] = {badGrant.dump(),
                                     noGrants.dump(),
                                     badLogout.dump(),
                                     "<html>Sign in</html>",
                                     "[" + good.dump() + "]",
                                     good.dump() + " trailing",
                                     ""};
        for (const auto& text : cases)
            EXPECT_FALSE (parseAccountLibrary (text).has_value()) << text;
    }

    TEST (HubIssue, CaughtAsAGenericErrorShowsExactlyItsMessage)
    {
        const std::string message =
            "This file differs from the verified Tindle release. Refresh your library and download it again.";
        // Catching by reference to the base class keeps the thrown object whole, so `what()`
        // reaches the derived type's message. The text must come through with no prefix added.
        try
        {
            throw HubIssue (message);
        }
        catch (const std::exception& error)
        {
            EXPECT_EQ (std::string (error.what()), message);
        }
    }
} // namespace
} // namespace tsh
