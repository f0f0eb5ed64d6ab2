/*
 * Checks how one grant is chosen from a session's list and when an installed product counts as
 * having an update. Version strings are first compared on their own by compareNumerically; the
 * fixture's model is then given a session and asked for a grant, an other installer or an update.
 * The model is observed through its session and installed values, which the tests replace or edit
 * between questions, so an answer has to reflect the values at the time of asking.
 */
#include "delivery/GrantChoice.h"
#include "support/ModelFixture.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    using test::grant;

    TEST (NumericComparison, ComparesRunsOfDigitsAsNumbers)
    {
        struct Case
        {
            const char* a;
            const char* b;
            int order;
        };
        // Digit runs compare by value, so 1.10 beats 1.9 because 10 is greater than 9, and 01
        // equals 1. Other characters compare in order, and a string that ends first is lower. The
        // last pair has 20 and 21 digits, too many for a 64-bit integer, so the runs cannot simply
        // be converted to numbers.
        for (auto c : {Case{"1.10", "1.9", 1}, Case{"1.9.1", "1.9", 1}, Case{"2.0", "10.0", -1}, Case{"1.2", "1.2", 0},
                       Case{"01.2", "1.2", 0}, Case{"1.2b", "1.2a", 1}, Case{"", "0", -1}, Case{"abc", "abd", -1},
                       Case{"99999999999999999999", "100000000000000000000", -1}})
        {
            EXPECT_EQ (compareNumerically (c.a, c.b), c.order) << c.a << " vs " << c.b;
            // The swapped call must give the exact negative, which requires results of precisely
            // -1, 0 or 1.
            EXPECT_EQ (compareNumerically (c.b, c.a), -c.order) << c.b << " vs " << c.a;
        }
    }

    struct GrantsOf : testing::Test
    {
        test::ModelFixture fixture{false};
        // Refers into the fixture, so it must stay declared after it: members are initialised in
        // declaration order.
        LibraryState& model = *fixture.model;
        Product lanternverb = test::product ("lanternverb", "Lanternverb", "Effect");
    };

    TEST_F (GrantsOf, PicksTheHighestInstallerForThisComputer)
    {
        // The 9.0 grant belongs to another product and would win if products were not filtered
        // first. For x86_64 the arm64 grant drops out as well, leaving 1.9 and 1.9.1.
        model.session = test::account ({grant ("lanternverb", "2.0", "arm64"), grant ("lanternverb", "1.9", "x86_64"),
                                        grant ("lanternverb", "1.9.1", "universal"), grant ("other", "9.0", "universal")});

        EXPECT_EQ (model.grant (lanternverb, "installer", "x86_64"), grant ("lanternverb", "1.9.1", "universal"));
        // Asked without an architecture, this returns the 2.0 grant that the x86_64 choice above
        // had to pass over.
        EXPECT_EQ (model.otherInstaller (lanternverb), grant ("lanternverb", "2.0", "arm64"));
        // Translated on Apple silicon the arm64 grant is a candidate.
        EXPECT_EQ (model.grant (lanternverb, "installer", "arm64"), grant ("lanternverb", "2.0", "arm64"));
    }

    TEST_F (GrantsOf, KeepsTheEarliestOfEqualVersions)
    {
        auto first = grant ("lanternverb", "1.10", "x86_64");
        auto second = grant ("lanternverb", "1.10", "universal");
        second.url = *Url::parse ("https://tindlesounds.example/second");
        // The lower 1.9 stands first, so being first in the list is not enough to win. Between the
        // two 1.10 grants the later one must not replace the earlier, which means a candidate has
        // to be strictly higher to take over.
        model.session = test::account ({grant ("lanternverb", "1.9", "x86_64"), first, second});

        EXPECT_EQ (model.grant (lanternverb, "installer", "x86_64"), first);
    }

    TEST_F (GrantsOf, IgnoresInstallersWithoutArchitectureButNotOtherKinds)
    {
        model.session =
            test::account ({grant ("lanternverb", "3.0", std::nullopt), grant ("lanternverb", "1.0", std::nullopt, "manual"),
                            grant ("lanternverb", "1.1", "arm64", "manual")});

        EXPECT_FALSE (model.grant (lanternverb, "installer", "x86_64").has_value());
        EXPECT_EQ (model.otherInstaller (lanternverb), grant ("lanternverb", "3.0", std::nullopt));
        // For a manual the architecture is no filter: the arm64 grant is returned to an x86_64
        // computer because 1.1 is higher than 1.0.
        EXPECT_EQ (model.grant (lanternverb, "manual", "x86_64"), grant ("lanternverb", "1.1", "arm64", "manual"));
    }

    TEST_F (GrantsOf, FollowChangesOfTheSession)
    {
        model.session = test::account ({grant ("lanternverb", "1.0", "universal")});
        EXPECT_EQ (model.grant (lanternverb, "installer", "x86_64")->version, "1.0");

        // Edits the session in place instead of assigning a new one. The next lookup must see the
        // added grant, so a remembered choice would have to be renewed after either kind of
        // change.
        model.session.modify ([] (auto& session) { session->grants.push_back (grant ("lanternverb", "1.1", "x86_64")); });
        EXPECT_EQ (model.grant (lanternverb, "installer", "x86_64")->version, "1.1");

        model.session = std::nullopt;
        EXPECT_FALSE (model.grant (lanternverb, "installer", "x86_64").has_value());
        EXPECT_FALSE (model.otherInstaller (lanternverb).has_value());
    }

    TEST_F (GrantsOf, NothingWithoutASession)
    {
        EXPECT_FALSE (model.grant (lanternverb, "installer", "x86_64").has_value());
        EXPECT_FALSE (model.otherInstaller (lanternverb).has_value());
        // With an installed version present, the absent session is what is left to rule out an
        // update.
        model.installed = Versions{{"lanternverb", "1.0"}};
        EXPECT_FALSE (model.update (lanternverb, "x86_64"));
    }

    TEST_F (GrantsOf, UpdateNeedsAnInstalledOlderVersionAndAParseableGrant)
    {
        struct Case
        {
            std::optional<std::string> installed;
            std::string granted;
            bool update;
        };
        for (const auto& c : {Case{std::nullopt, "2.0", false}, Case{"1.0", "2.0", true}, Case{"2.0", "2.0", false},
                              Case{"2.0", "2.0.0.0", false}, Case{"2.1", "2.0", false}, Case{"1.9", "1.10", true},
                              Case{"1.0", "", false}, Case{"1.0 beta", "2.0", false}, Case{"1.0", "2.0b", false}})
        {
            model.session = test::account ({grant ("lanternverb", c.granted, "universal")});
            // A product that is not installed is expressed by an empty map, not by an empty
            // version string.
            model.installed = c.installed ? std::map<std::string, std::string>{{"lanternverb", *c.installed}}
                                          : std::map<std::string, std::string>{};
            EXPECT_EQ (model.update (lanternverb, "x86_64"), c.update) << c.installed.value_or ("-") << " / " << c.granted;
        }

        // Only an installer for this computer counts.
        model.session = test::account ({grant ("lanternverb", "5.0", "arm64")});
        // 5.0 is newer than 1.0, so the result below rests on the arm64 architecture alone.
        model.installed = Versions{{"lanternverb", "1.0"}};
        EXPECT_FALSE (model.update (lanternverb, "x86_64"));
    }
} // namespace
} // namespace tsh
