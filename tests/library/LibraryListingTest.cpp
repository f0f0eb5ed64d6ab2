/*
 * Checks which products the library table shows and what its update-all action would fetch, by
 * setting fields of a model and comparing the results of pure queries on it. Each test starts from
 * the same six products, then changes the search, filter, installed versions, session or download
 * states. The filtered list goes either straight into a comparison of ids or through tableBody,
 * which turns it into sections or an empty text. Settings stay in the model until they are
 * overwritten, so the order of steps within a test matters.
 */
#include "library/LibraryListing.h"
#include "library/UpdateAll.h"
#include "support/ModelFixture.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    using Ids = std::vector<std::string>;

    // Keeps the order and any duplicates of the input, so comparing the result checks the order of
    // the rows as well as which ones are there.
    Ids ids (const std::vector<Product>& products)
    {
        Ids result;
        for (const auto& p : products)
            result.push_back (p.id);
        return result;
    }

    struct Listing : testing::Test
    {
        test::ModelFixture fixture{false};
        // Bound to the fixture's model, so it must stay declared after the fixture: members are
        // initialised in declaration order.
        LibraryState& model = *fixture.model;

        void SetUp() override
        {
            // The types are interleaved, with TrackNest between the two effects, so that grouping
            // has something to gather. The last two products cover a category in the wrong case
            // and an empty one.
            model.products = std::vector<Product>{
                test::product ("kelphall", "Kelp Hall", "Instrument"),    test::product ("lanternverb", "Lanternverb", "Effect"),
                test::product ("track-nest", "TrackNest", "Application"), test::product ("hollow-echo", "Hollow Echo", "Effect"),
                test::product ("odd-one", "Odd One", "instrument"),       test::product ("blank", "Blank", "")};
        }

        Ids visible (ProductType type = ProductType::all) { return ids (filteredProducts (model, type, "x86_64")); }
    };

    TEST_F (Listing, KeepsCatalogueOrderAndFiltersByType)
    {
        EXPECT_EQ (visible(), (Ids{"kelphall", "lanternverb", "track-nest", "hollow-echo", "odd-one", "blank"}));
        EXPECT_EQ (visible (ProductType::instruments), (Ids{"kelphall"}));
        EXPECT_EQ (visible (ProductType::effects), (Ids{"lanternverb", "hollow-echo"}));
        // A category that is not exactly "Instrument" or "Effect", also an empty one, is software.
        EXPECT_EQ (visible (ProductType::software), (Ids{"track-nest", "odd-one", "blank"}));
    }

    TEST_F (Listing, SearchesNameCategoryAndPluralTypeLabelIgnoringCase)
    {
        struct Case
        {
            const char* search;
            Ids expected;
        };
        // "instrument" finds odd-one through its raw category although its type is software, and
        // "software" finds the same product through the type's label. The category "Application"
        // is matched by a fragment, "applic".
        for (const auto& c :
             {Case{"effects", {"lanternverb", "hollow-echo"}}, Case{"ECHO", {"hollow-echo"}}, Case{"applic", {"track-nest"}},
              Case{"software", {"track-nest", "odd-one", "blank"}}, Case{"instrument", {"kelphall", "odd-one"}}, Case{"zzz", {}}})
        {
            model.search = c.search;
            EXPECT_EQ (visible(), c.expected) << c.search;
        }
    }

    TEST_F (Listing, InstalledAndUpdatesFilters)
    {
        // Nothing is recorded as installed yet, so this filter must leave no rows rather than fall
        // back to the whole catalogue.
        model.filter = LibraryFilter::installed;
        EXPECT_EQ (visible(), Ids{});
        EXPECT_EQ (tableBody ({}, true).emptyText, std::optional<std::string> (noMatchingAppsText));

        model.installed = Versions{{"lanternverb", "1.0"}, {"track-nest", "2.0"}};
        EXPECT_EQ (visible(), (Ids{"lanternverb", "track-nest"}));

        // Only Lanternverb has a newer grant than its installed copy, 1.1 over 1.0. TrackNest's
        // grant equals the installed 2.0, and Kelp Hall's 9.0 does not count because it is not
        // installed.
        model.session =
            test::account ({test::grant ("lanternverb", "1.1", "universal"), test::grant ("track-nest", "2.0", "x86_64"),
                            test::grant ("kelphall", "9.0", "universal")});
        model.filter = LibraryFilter::updates;
        EXPECT_EQ (visible(), (Ids{"lanternverb"}));
    }

    TEST_F (Listing, GroupsByTypeWithoutEmptySections)
    {
        auto grouped = tableBody (filteredProducts (model, ProductType::all, "x86_64"), true);
        ASSERT_EQ (grouped.sections.size(), 3u);
        EXPECT_EQ (grouped.sections[0].heading, std::optional<std::string> ("Instruments"));
        EXPECT_EQ (ids (grouped.sections[0].products), (Ids{"kelphall"}));
        EXPECT_EQ (grouped.sections[1].heading, std::optional<std::string> ("Effects"));
        EXPECT_EQ (ids (grouped.sections[1].products), (Ids{"lanternverb", "hollow-echo"}));
        EXPECT_EQ (grouped.sections[2].heading, std::optional<std::string> ("Software"));
        EXPECT_EQ (ids (grouped.sections[2].products), (Ids{"track-nest", "odd-one", "blank"}));

        // With a type chosen only that type's section shows.
        auto effects = tableBody (filteredProducts (model, ProductType::effects, "x86_64"), true);
        ASSERT_EQ (effects.sections.size(), 1u);
        EXPECT_EQ (effects.sections[0].heading, std::optional<std::string> ("Effects"));

        // Without grouping, the rows still arrive as one section, told apart by its missing
        // heading. The empty text stays unset as long as there are rows.
        auto flat = tableBody (filteredProducts (model, ProductType::effects, "x86_64"), false);
        ASSERT_EQ (flat.sections.size(), 1u);
        EXPECT_FALSE (flat.sections[0].heading.has_value());
        EXPECT_FALSE (flat.emptyText.has_value());
    }

    TEST_F (Listing, EmptyCatalogueOrNoMatchShowsTheEmptyText)
    {
        for (bool grouped : {false, true})
        {
            model.search = "nothing like this";
            auto body = tableBody (filteredProducts (model, ProductType::all, "x86_64"), grouped);
            EXPECT_EQ (body.emptyText, std::optional<std::string> ("No apps match the current filters."));
            EXPECT_TRUE (body.sections.empty());

            // Clearing the search leaves the empty catalogue as the only reason for having no
            // rows.
            model.search = "";
            model.products = std::vector<Product>{};
            EXPECT_EQ (tableBody (filteredProducts (model, ProductType::all, "x86_64"), grouped).emptyText,
                       std::optional<std::string> ("No apps match the current filters."));
            // Puts the products back for the second pass; otherwise its search would run on an
            // empty catalogue and prove nothing about a failed match.
            SetUp();
        }
    }
    TEST_F (Listing, UpdateAllFetchesWhatTheRowsOfferAsUpdatesAndSaysWhyNot)
    {
        using test::grant;
        // Joins product and version, since two grants of one product differ here only by version
        // and architecture and the id alone would not show which was picked.
        auto versions = [] (const std::vector<Grant>& grants)
        {
            Ids result;
            for (const auto& g : grants)
                result.push_back (g.product + " " + g.version);
            return result;
        };

        // Has to run before a session is set below.
        auto signedOut = updateAllState (model, "x86_64");
        EXPECT_FALSE (signedOut.enabled);
        EXPECT_EQ (signedOut.tooltip, UpdateAllTexts::signedOut);

        // Kelp Hall has two newer grants than its installed 2.0.5. On x86_64 the 2.1.0 grant must
        // be chosen even though the arm64 one, 2.2.0, is higher.
        model.installed = Versions{{"kelphall", "2.0.5"}, {"lanternverb", "1.1.0"}, {"track-nest", "5.1.0"}};
        model.session = test::account ({grant ("kelphall", "2.1.0", "x86_64"), grant ("kelphall", "2.2.0", "arm64"),
                                        grant ("lanternverb", "1.1.0", "universal"), grant ("hollow-echo", "1.0", "x86_64"),
                                        grant ("track-nest", "5.2.0", std::nullopt, "manual")});
        // Lanternverb is current, Hollow Echo is not installed, TrackNest has no installer.
        auto one = updateAllState (model, "x86_64");
        EXPECT_TRUE (one.enabled);
        EXPECT_EQ (versions (one.grants), (Ids{"kelphall 2.1.0"}));
        EXPECT_EQ (one.tooltip, UpdateAllTexts::does);
        // The same grant the row's "Update" fetches on the other architecture.
        EXPECT_EQ (versions (updateAllState (model, "arm64").grants), (Ids{"kelphall 2.2.0"}));

        // The installed versions are still those set above, so all three products are now behind:
        // 2.0.5 to 2.1.0, 1.1.0 to 1.2.0 and 5.1.0 to 5.2.0.
        model.session = test::account ({grant ("kelphall", "2.1.0", "x86_64"), grant ("lanternverb", "1.2.0", "universal"),
                                        grant ("track-nest", "5.2.0", "universal")});
        EXPECT_EQ (versions (updateAllState (model, "x86_64").grants),
                   (Ids{"kelphall 2.1.0", "lanternverb 1.2.0", "track-nest 5.2.0"}));

        // A running download is left to its row.
        model.downloadStatus = Versions{{"lanternverb", "40%"}};
        EXPECT_EQ (versions (updateAllState (model, "x86_64").grants), (Ids{"kelphall 2.1.0", "track-nest 5.2.0"}));
        // Any status text counts as running, not just a percentage. Updates still exist, but none
        // is left to start, which gets a different tooltip from having no updates.
        model.downloadStatus = Versions{{"kelphall", "1%"}, {"lanternverb", "40%"}, {"track-nest", "Requesting\u2026"}};
        auto running = updateAllState (model, "x86_64");
        EXPECT_FALSE (running.enabled);
        EXPECT_EQ (running.tooltip, UpdateAllTexts::allRunning);

        // The statuses are cleared first so that no running download can explain the disabled
        // state. Kelp Hall then matches its grant at 2.1.0, and the other two grants are for
        // products no longer installed.
        model.downloadStatus = Versions{};
        model.installed = Versions{{"kelphall", "2.1.0"}};
        auto none = updateAllState (model, "x86_64");
        EXPECT_FALSE (none.enabled);
        EXPECT_TRUE (none.grants.empty());
        EXPECT_EQ (none.tooltip, UpdateAllTexts::nothingToUpdate);
    }
} // namespace
} // namespace tsh
