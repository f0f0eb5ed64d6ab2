/*
 * Feeds JSON text to the catalogue check and pins down which documents are accepted, which reason
 * a refusal gives and how a product's type follows from its category. Documents are built from
 * `product`, usually with one thing wrong, and dumped to text. They then take one of two routes:
 * `accept` goes through `LibraryState::catalogue` and shows only whether a list came back, while
 * `checkCatalogue` also gives the reason. A document is taken or refused as a whole.
 */
#include "records/CatalogueRules.h"
#include "library/LibraryState.h"
#include "platform/files/BundleResources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tsh
{
namespace
{
    using json = nlohmann::json;

    // Gives an entry with all five required keys, valid by default, so a test that overrides one
    // argument has exactly one defect. An empty bundle or alias is allowed.
    json product (const std::string& id, const std::string& name = "Name", const std::string& category = "Effect")
    {
        return {{"id", id}, {"name", name}, {"category", category}, {"bundle", ""}, {"alias", ""}};
    }

    // An empty result means refusal without a reason; tests that care about the reason call
    // `checkCatalogue` directly.
    std::optional<std::vector<Product>> accept (const std::string& document)
    {
        return LibraryState::catalogue (document);
    }

    /** A valid one-product document padded with trailing spaces to exactly the given size. */
    std::string paddedDocument (size_t size)
    {
        // JSON allows trailing spaces, so the padding changes the length and nothing else. `size`
        // must be at least the length of the text, because the subtraction below is unsigned.
        auto text = json::array ({product ("kelphall")}).dump();
        text.append (size - text.size(), ' ');
        return text;
    }

    TEST (CatalogueRules, SizeLimitIsCheckedBeforeParsing)
    {
        // The limit is inclusive: 1,048,576 bytes (1024 × 1024) pass and one more is refused. Both
        // documents hold the same valid product, so only the length can decide.
        EXPECT_TRUE (accept (paddedDocument (1'048'576)).has_value());
        EXPECT_FALSE (accept (paddedDocument (1'048'577)).has_value());

        auto verdict = checkCatalogue (paddedDocument (1'048'577));
        EXPECT_EQ (verdict.failure().reason, "the document is 1048577 bytes, more than 1048576");
    }

    TEST (CatalogueRules, RejectsDocumentsThatAreNotArraysOfProducts)
    {
        // From top to bottom: text that is not JSON, the wrong outermost type, elements that are
        // not objects, then a missing key, a null, a number in place of text, and an array that is
        // never closed. `alias` may be empty but must be there as a string.
        const std::string cases[] = {
            "",
            "not json",
            "{}",
            "\"text\"",
            "[1]",
            "[[]]",
            R"([{"id":"a","name":"A","category":"Effect","bundle":""}])",
            R"([{"id":"a","name":"A","category":"Effect","bundle":"","alias":null}])",
            R"([{"id":"a","name":"A","category":7,"bundle":"","alias":""}])",
            R"([{"id":"a","name":"A","category":"Effect","bundle":"","alias":""},)",
        };

        for (const auto& document : cases)
            EXPECT_FALSE (accept (document).has_value()) << document;
    }

    TEST (CatalogueRules, AppliesTheProductRules)
    {
        struct Case
        {
            json document;
            bool accepted;
        };
        // An id starts with a lowercase letter or a digit and goes on with those or hyphens, so
        // "9-lives" and even "a-" pass while "-kelphall" and "kelp_hall" do not. `json::array` is
        // spelled out because bare braces leave the library to choose between array and object.
        const Case cases[] = {
            {json::array(), false},
            {json::array ({product ("kelphall"), product ("kelphall")}), false},
            {json::array ({product ("Kelphall")}), false},
            {json::array ({product ("-kelphall")}), false},
            {json::array ({product ("kelp_hall")}), false},
            {json::array ({product ("")}), false},
            {json::array ({product ("kelp hall")}), false},
            {json::array ({product ("kelphall", "")}), false},
            {json::array ({product ("kelphall", "Kelp Hall", "")}), false},
            {json::array ({product ("9-lives")}), true},
            {json::array ({product ("a")}), true},
            {json::array ({product ("a-")}), true},
        };

        for (const auto& c : cases)
            EXPECT_EQ (accept (c.document.dump()).has_value(), c.accepted) << c.document.dump();
    }

    TEST (CatalogueRules, OneBadProductOfTwentyRejectsTheWholeDocument)
    {
        auto document = json::array();
        // The ids differ by their number, so no duplicate can cause the refusal. Only
        // "product-13", the fourteenth entry, has an empty category, and the nineteen good ones
        // are not salvaged.
        for (int i = 0; i < 20; ++i)
            document.push_back (product ("product-" + std::to_string (i), "Product", i == 13 ? "" : "Effect"));

        EXPECT_FALSE (accept (document.dump()).has_value());
    }

    TEST (CatalogueRules, KeepsDocumentOrderAndIgnoresUnknownKeys)
    {
        // This order is neither ascending nor descending, so sorting either way would show up in
        // the checks below.
        auto document = json::array ({product ("zeta"), product ("alpha"), product ("mid")});
        document[1]["colour"] = "teal";
        document[2]["bundle"] = "audio.tindle.mid";

        auto products = accept (document.dump());
        ASSERT_TRUE (products.has_value());
        ASSERT_EQ (products->size(), 3u);
        EXPECT_EQ ((*products)[0].id, "zeta");
        EXPECT_EQ ((*products)[1].id, "alpha");
        EXPECT_EQ ((*products)[2].id, "mid");
        EXPECT_EQ ((*products)[2].bundle, "audio.tindle.mid");
    }

    TEST (CatalogueRules, FailureNamesTheFirstBrokenRuleAndWhere)
    {
        struct Case
        {
            json document;
            std::string failure;
        };
        // Positions count from 1, and the id follows in brackets unless keys are missing. The
        // rules run in stages: in the "Bad", "x", "x" document the first product already breaks
        // the id pattern, yet the duplicate is reported, at the second "x", which is product 3.
        const Case cases[] = {
            {json::object(), "the document is not a JSON array"},
            {json::array(), "the catalogue is empty"},
            {json::array ({product ("a"), json{{"id", "b"}}}), "product 2 lacks the key \"name\""},
            // Duplicates are found before any product's own fields are judged.
            {json::array ({product ("Bad"), product ("x"), product ("x")}), "product 3 (\"x\"): id \"x\" appears twice"},
            {json::array (
                 {product ("a"), product ("b"), product ("c"), product ("d"), product ("e"), product ("f"), product ("Foo")}),
             "product 7 (\"Foo\"): id \"Foo\" must match ^[a-z0-9][a-z0-9-]*$"},
            {json::array ({product ("a", "")}), "product 1 (\"a\"): name must not be empty"},
        };

        for (const auto& c : cases)
            EXPECT_EQ (checkCatalogue (c.document.dump()).failure().reason, c.failure) << c.document.dump();
    }

    TEST (CatalogueRules, TheBuiltInCatalogueIsAccepted)
    {
        // The macro must expand to a string literal, since it is joined to the file name at
        // compile time. The test thus reads the catalogue in the source tree, and an edit there
        // that breaks a rule fails here with its reason.
        auto bytes = readFileBytes (TSH_SOURCE_RESOURCES "/catalogue.json");
        ASSERT_TRUE (bytes.has_value());

        auto verdict = checkCatalogue (*bytes);
        ASSERT_TRUE (verdict.ok()) << verdict.failure().reason;
        // The product count must stay within 15 to 25, so growing the catalogue past that means
        // changing these bounds too.
        EXPECT_GE (verdict.value().size(), 15u);
        EXPECT_LE (verdict.value().size(), 25u);

        for (auto id : {"kelphall", "fernloft", "tindle-swellforge", "kelpbhall"})
            EXPECT_TRUE (
                std::any_of (verdict.value().begin(), verdict.value().end(), [id] (const Product& p) { return p.id == id; }))
                << id;
    }

    TEST (ProductType, DerivesFromTheExactCategory)
    {
        // Matching is exact in case and number: "Instrument" maps to `instruments`, but
        // "instrument" and the plural "Instruments" both fall through to `software`, as does every
        // category here that is not recognised.
        const std::pair<const char*, ProductType> cases[] = {
            {"Instrument", ProductType::instruments}, {"Effect", ProductType::effects},  {"instrument", ProductType::software},
            {"Instruments", ProductType::software},   {"EFFECT", ProductType::software}, {"Application", ProductType::software},
        };

        for (const auto& [category, type] : cases)
            EXPECT_EQ ((Product{"id", "Name", category, "", ""}.type()), type) << category;
    }

    TEST (ProductType, RawValuesAreTheDisplayTextsInDeclarationOrder)
    {
        const char* texts[] = {"All types", "Instruments", "Effects", "Software"};
        // The loop runs over the enumeration's cases, so `texts` needs an entry for each of them,
        // in declaration order. Every text must also convert back to the same case.
        for (size_t i = 0; i < allCases<ProductType>().size(); ++i)
        {
            EXPECT_EQ (rawValue (allCases<ProductType>()[i]), texts[i]);
            EXPECT_EQ (fromRawValue<ProductType> (texts[i]), allCases<ProductType>()[i]);
        }
        EXPECT_FALSE (fromRawValue<ProductType> ("all types").has_value());
        EXPECT_FALSE (fromRawValue<ProductType> ("").has_value());
    }
} // namespace
} // namespace tsh
