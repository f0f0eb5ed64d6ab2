/*
 * Runs LibraryState against real files and a real HTTP client: first what it starts up with, then
 * which assignments move its listing counter, then what a catalogue refresh does. Tests that need
 * a state prepare a temporary folder through Fixture, write the catalogue, settings or images
 * there, and only then call makeState, because the state starts from what it finds at that moment.
 * Refreshing is asynchronous, so the Refresh tests pump messages until fetchingCatalogue() turns
 * false before they look at results. Persistence is checked by reopening the same settings file
 * and building a second state, which stands for the next launch.
 */
#include "library/LibraryState.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "support/FixtureServer.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tsh
{
namespace
{
    using json = nlohmann::json;
    using namespace std::chrono_literals;

    // Builds one catalogue entry. Leaving out the bundle stores an empty string, not a missing
    // field, so such a product still appears in trustedBundles(), with "" as its value.
    json product (const std::string& id, const std::string& bundle = "")
    {
        // Each inner pair starts with a string, which makes nlohmann::json read the braces as an
        // object rather than as an array of arrays.
        return {{"id", id}, {"name", "Name of " + id}, {"category", "Effect"}, {"bundle", bundle}, {"alias", ""}};
    }

    // Three entries with three outcomes for trustedBundles(): kelphall names a bundle that the
    // fixed table must override, lanternverb's own bundle is taken over, and thistle-saturator has
    // none.
    const json builtInCatalogue =
        json::array ({product ("kelphall", "audio.example.wrong"), product ("lanternverb", "audio.tindle.lanternverb"),
                      product ("thistle-saturator")});

    // Writes a small transparent image, creating parent folders so that names such as
    // "brands/kelphall" work. Give it a path that does not exist yet, since juce::FileOutputStream
    // appends to an existing file. ASSERT_TRUE needs a void function and leaves only this helper:
    // after a failure the calling test goes on.
    void writePng (const std::filesystem::path& file)
    {
        std::filesystem::create_directories (file.parent_path());
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::File target (file.string());
        juce::FileOutputStream out (target);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    /** A resource folder, a settings file, install roots and a real HTTP client, as the program has them. */
    struct Fixture
    {
        // Must stay the first member: the paths and the settings file below are initialised from
        // it in declaration order, and it is destroyed last, after the objects that work inside
        // it.
        test::TempFolder folder;
        std::filesystem::path resourcesPath = folder / "Resources";
        BundleResources resources{resourcesPath};
        // Held by pointer so that reloadDefaults() can put a new object in its place during a
        // test.
        std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults> (folder / "settings.json");
        std::unique_ptr<HttpClient> http = makeCurlHttpClient();
        std::filesystem::path home = folder / "home";

        // Creates the folder up front, so a test that writes no catalogue has an empty resource
        // folder rather than none.
        Fixture() { std::filesystem::create_directories (resourcesPath); }

        // Takes raw text instead of JSON so that tests can also write content that does not
        // decode. Call it before makeState().
        void writeBuiltIn (const std::string& text) const { folder.write ("Resources/catalogue.json", text); }

        // Builds a state on the fixture's current files; a second call on the same fixture plays
        // the part of a later launch. The default address is for tests that do not refresh, as
        // construction alone starts no fetch.
        std::unique_ptr<LibraryState> makeState (const std::string& url = "http://127.0.0.1:9/unused",
                                                 std::chrono::milliseconds timeout = 15s)
        {
            LibraryEnvironment environment{*defaults, resources, *http, url, timeout};
            // Both roots lie inside the temporary folder, which keeps plug-ins installed on the
            // test machine out of the scan results. The fixture creates neither; a test that needs
            // an installed product writes it below "home".
            environment.installRoots = {folder / "system", home};
            return std::make_unique<LibraryState> (environment);
        }

        // Opens the settings file again, so later reads show what reached the disk and not what
        // the earlier object held in memory. The new object is constructed before the old one is
        // destroyed, so a write left to the old destructor would come too late for it.
        void reloadDefaults() { defaults = std::make_unique<UserDefaults> (folder / "settings.json"); }
    };

    // Reduces products to their ids in list order, so comparisons against an Ids list also check
    // the order.
    std::vector<std::string> ids (const std::vector<Product>& products)
    {
        std::vector<std::string> result;
        for (const auto& p : products)
            result.push_back (p.id);
        return result;
    }

    using Ids = std::vector<std::string>;

    // A first launch: no stored catalogue, no stored choices, no session and no request under way.
    TEST (LibraryStateInit, UsesTheBuiltInCatalogueWhenNothingIsStored)
    {
        Fixture fixture;
        fixture.writeBuiltIn (builtInCatalogue.dump());
        auto state = fixture.makeState();

        EXPECT_EQ (ids (state->products), (Ids{"kelphall", "lanternverb", "thistle-saturator"}));
        EXPECT_EQ (state->tab.get(), LibraryTab::library);
        EXPECT_EQ (state->filter.get(), LibraryFilter::allApps);
        EXPECT_TRUE (state->message->empty());
        EXPECT_FALSE (state->session->has_value());
        EXPECT_FALSE (state->fetchingCatalogue());

        // Built-in identifiers, with the fixed table winning over the built-in entry for kelphall.
        const std::map<std::string, std::string> trusted{{"kelphall", "audio.tindle.kelphall"},
                                                         {"lanternverb", "audio.tindle.lanternverb"},
                                                         {"thistle-saturator", ""},
                                                         {"fernloft", "audio.tonecarving.rack"},
                                                         {"tindle-swellforge", "audio.tindle.tonecarver"},
                                                         {"kelpbhall", "audio.tindle.stemden"}};
        // Compares the whole map, so a surplus entry fails as well as a missing one. Three ids
        // come from the catalogue and three more from the fixed table alone, which makes six, with
        // kelphall in both but counted once.
        EXPECT_EQ (state->trustedBundles(), trusted);
    }

    // A valid stored catalogue replaces the built-in one as a whole. The two are not merged:
    // lanternverb is in the built-in list but must not show up here.
    TEST (LibraryStateInit, PrefersAStoredCatalogueThatPassesTheRules)
    {
        Fixture fixture;
        fixture.writeBuiltIn (builtInCatalogue.dump());
        fixture.defaults->setData (LibraryState::storedCatalogueKey,
                                   json::array ({product ("remote-one"), product ("kelphall")}).dump());

        auto state = fixture.makeState();
        EXPECT_EQ (ids (state->products), (Ids{"remote-one", "kelphall"}));
        // Trust comes from the built-in list only.
        EXPECT_FALSE (state->trustedBundles().contains ("remote-one"));
    }

    // Falling back to the built-in list must not delete or rewrite the stored bytes.
    TEST (LibraryStateInit, IgnoresADamagedStoredCopyAndKeepsIt)
    {
        // One value for each way to fail: text that does not parse, a well-formed list with the
        // same id twice, and a list without entries.
        const std::string damaged[] = {"{not json", json::array ({product ("twin"), product ("twin")}).dump(), "[]"};

        for (const auto& stored : damaged)
        {
            // A new fixture for each value, so that no settings carry over from the previous
            // round.
            Fixture fixture;
            fixture.writeBuiltIn (builtInCatalogue.dump());
            fixture.defaults->setData (LibraryState::storedCatalogueKey, stored);

            auto state = fixture.makeState();
            EXPECT_EQ (ids (state->products), (Ids{"kelphall", "lanternverb", "thistle-saturator"})) << stored;
            EXPECT_EQ (fixture.defaults->dataFor (LibraryState::storedCatalogueKey), stored);
        }
    }

    // The fixed table does not depend on the catalogue: its four entries remain whether the file
    // is absent, undecodable or against the rules.
    TEST (LibraryStateInit, MissingOrBrokenBuiltInCatalogue)
    {
        const std::map<std::string, std::string> fixedOnly{{"kelphall", "audio.tindle.kelphall"},
                                                           {"fernloft", "audio.tonecarving.rack"},
                                                           {"tindle-swellforge", "audio.tindle.tonecarver"},
                                                           {"kelpbhall", "audio.tindle.stemden"}};
        {
            Fixture missing;
            // The image exists on disk, but brand artwork is looked up by the ids of the products.
            // With no products, nothing asks for it, which the last check of this block confirms.
            writePng (missing.resourcesPath / "brands" / "kelphall.png");
            auto state = missing.makeState();
            EXPECT_TRUE (state->products->empty());
            EXPECT_EQ (state->trustedBundles(), fixedOnly);
            EXPECT_FALSE (state->artwork().contains ("brands/kelphall"));
        }
        {
            Fixture undecodable;
            // Valid JSON whose id is a number where a string is needed, so no product can be
            // decoded from it.
            undecodable.writeBuiltIn ("[{\"id\": 1}]");
            auto state = undecodable.makeState();
            EXPECT_TRUE (state->products->empty());
            EXPECT_EQ (state->trustedBundles(), fixedOnly);
        }
        {
            // Decodes, but breaks a rule: shown as products, yet trusted for nothing.
            Fixture rejected;
            // The entry has the same fields as the good ones and differs by its capitalised id.
            // Unlike a stored copy that breaks a rule, which is passed over, the built-in list is
            // still shown, as there is nothing further to fall back on.
            rejected.writeBuiltIn (json::array ({product ("Upper", "audio.tindle.upper")}).dump());
            auto state = rejected.makeState();
            EXPECT_EQ (ids (state->products), (Ids{"Upper"}));
            EXPECT_EQ (state->trustedBundles(), fixedOnly);
        }
    }

    // Artwork keys are the file names without ".png". A brand image loads only if its id is in the
    // catalogue, with "-dark" as an accepted variant, so "brands/unlisted" stays out although its
    // file is there.
    TEST (LibraryStateInit, LoadsTheArtworkThatExists)
    {
        Fixture fixture;
        fixture.writeBuiltIn (builtInCatalogue.dump());
        for (auto name :
             {"Tindle", "Swellforge", "brands/kelphall", "brands/kelphall-dark", "brands/lanternverb", "brands/unlisted"})
            writePng (fixture.resourcesPath / (std::string (name) + ".png"));
        // A file that exists but cannot be decoded is left out of the set without spoiling the
        // other images.
        fixture.folder.write ("Resources/Kiko.png", "not an image");
        writePng (fixture.resourcesPath / "Court.png");

        auto withoutIcon = fixture.makeState();
        // Collects the names alone, since these checks concern which images were loaded and not
        // their pixels.
        auto keysOf = [] (const Artwork& artwork)
        {
            std::set<std::string> keys;
            for (const auto& [key, image] : artwork)
                keys.insert (key);
            return keys;
        };
        EXPECT_EQ (keysOf (withoutIcon->artwork()), (std::set<std::string>{"Tindle", "Swellforge", "brands/kelphall",
                                                                           "brands/kelphall-dark", "brands/lanternverb"}));
        // The court's own set, decoded after the rows' images.
        EXPECT_EQ (keysOf (withoutIcon->courtArtwork()), (std::set<std::string>{"Court"}));

        // This file is stored under the key "Hub", not under its own name. It is written after the
        // first state was built, so a new state is needed to pick it up.
        writePng (fixture.resourcesPath / "TindleHub.png");
        EXPECT_TRUE (fixture.makeState()->artwork().contains ("Hub"));
    }

    TEST (LibraryStateInit, ListSettingsComeFromTheStoreAndGoBackToIt)
    {
        struct Case
        {
            const char* what;
            // An empty optional means that the key is not written at all, which differs from
            // storing an unknown type or false.
            std::optional<std::string> storedType;
            std::optional<bool> storedGrouping;
            ProductType type;
            bool grouped;
        };
        // The last two rows show that stored text must match exactly: "effects" in lower case is
        // no type, although "Effects" is, and so gives ProductType::all.
        const std::vector<Case> cases{
            {"nothing stored: the defaults", std::nullopt, std::nullopt, ProductType::all, false},
            {"stored choices", "Software", true, ProductType::software, true},
            {"a type the picker does not know: all types", "Plugins", false, ProductType::all, false},
            {"raw values are exact", "effects", std::nullopt, ProductType::all, false},
        };
        for (const auto& c : cases)
        {
            Fixture fixture;
            if (c.storedType)
                fixture.defaults->set (LibraryState::productTypeKey, *c.storedType);
            if (c.storedGrouping)
                fixture.defaults->set (LibraryState::groupByTypeKey, *c.storedGrouping);

            auto state = fixture.makeState();
            EXPECT_EQ (state->productType.get(), c.type) << c.what;
            EXPECT_EQ (state->groupByType.get(), c.grouped) << c.what;
            // Reading writes nothing: an unknown stored value stays until the user picks a type.
            EXPECT_EQ (fixture.defaults->stringFor (LibraryState::productTypeKey), c.storedType) << c.what;
            // In the third case false was stored and the key must remain; in the first and last it
            // was not stored, and reading the default must not create it.
            EXPECT_EQ (fixture.defaults->contains (LibraryState::groupByTypeKey), c.storedGrouping.has_value()) << c.what;
        }

        // Assigned choices are stored under the same keys, types by their raw values, and read at the next launch.
        Fixture fixture;
        auto state = fixture.makeState();
        state->productType = ProductType::effects;
        state->groupByType = true;
        fixture.reloadDefaults();
        // The keys are spelled out here instead of using the constants, so changing a constant's
        // value fails the test rather than quietly losing choices that users have already saved.
        EXPECT_EQ (fixture.defaults->stringFor ("library.productType"), std::optional<std::string> ("Effects"));
        EXPECT_TRUE (fixture.defaults->boolFor ("library.groupByType"));
        auto next = fixture.makeState();
        EXPECT_EQ (next->productType.get(), ProductType::effects);
        EXPECT_TRUE (next->groupByType.get());
    }

    TEST (LibraryStateInit, TabsAndFiltersByTheirRawValues)
    {
        EXPECT_EQ (LibraryTabs::rawValue (LibraryTab::library), "Library");
        EXPECT_EQ (LibraryTabs::rawValue (LibraryTab::games), "Games");

        std::vector<std::string_view> filters;
        for (auto filter : allCases<LibraryFilter>())
        {
            filters.push_back (rawValue (filter));
            // Going to the raw value and back must give the same filter, which also rules out two
            // filters sharing one text.
            EXPECT_EQ (fromRawValue<LibraryFilter> (rawValue (filter)), filter);
        }
        // Fixes both the wording and the order in which allCases yields the filters.
        EXPECT_EQ (filters, (std::vector<std::string_view>{"All apps", "Installed", "Updates"}));
        // Lookup makes no allowance for case, empty text or a trailing space.
        for (auto unknown : {"installed", "All Apps", "", "Updates "})
            EXPECT_EQ (fromRawValue<LibraryFilter> (unknown), std::nullopt) << unknown;
    }

    TEST (LibraryStateInit, TheListingCountFollowsWhatDecidesTheRows)
    {
        // Each assignment either counts (it may change which rows show, or what they show beside
        // a status) or it does not; the screen rebuilds its table exactly when the count moved.
        Fixture fixture;
        fixture.writeBuiltIn (builtInCatalogue.dump());
        auto state = fixture.makeState();

        // Assigning is what counts, not a change of value: products is set to its own contents and
        // session to the empty value it already has, yet both must move the counter.
        const std::vector<std::pair<const char*, std::function<void (LibraryState&)>>> counted{
            {"products", [] (LibraryState& s) { s.products = s.products.get(); }},
            {"installed",
             [] (LibraryState& s) {
                 s.installed = std::map<std::string, std::string>{{"kelphall", "1.0"}};
             }},
            {"session", [] (LibraryState& s) { s.session = std::nullopt; }},
            {"search", [] (LibraryState& s) { s.search = "kelp"; }},
            {"filter", [] (LibraryState& s) { s.filter = LibraryFilter::installed; }},
            {"uninstalling", [] (LibraryState& s) { s.uninstalling = false; }},
            {"product type", [] (LibraryState& s) { s.productType = ProductType::effects; }},
            {"grouping", [] (LibraryState& s) { s.groupByType = true; }},
            {"a scan", [] (LibraryState& s) { s.scan(); }},
        };
        // The changes run one after another on a single state, so the counter is read anew before
        // each. The check asks for an increase and not for exactly one, which leaves room for a
        // step that assigns several values.
        for (const auto& [what, change] : counted)
        {
            const auto before = state->listingRevision();
            change (*state);
            EXPECT_GT (state->listingRevision(), before) << what;
        }

        // These must leave the counter exactly where it was. A download that reports progress, for
        // example, would otherwise rebuild the table with every new status text.
        const std::vector<std::pair<const char*, std::function<void (LibraryState&)>>> notCounted{
            {"download status",
             [] (LibraryState& s) {
                 s.downloadStatus = std::map<std::string, std::string>{{"kelphall", "Requesting\u2026"}};
             }},
            {"message", [] (LibraryState& s) { s.message = "Refreshed."; }},
            {"tab", [] (LibraryState& s) { s.tab = LibraryTab::games; }},
            {"Hub release", [] (LibraryState& s) { s.hubRelease = std::nullopt; }},
        };
        for (const auto& [what, change] : notCounted)
        {
            const auto before = state->listingRevision();
            change (*state);
            EXPECT_EQ (state->listingRevision(), before) << what;
        }
    }

    // GoogleTest constructs this anew for each test, so request counts start from zero and nothing
    // stored is shared. The server is declared before the fixture and therefore outlives its HTTP
    // client.
    struct Refresh : testing::Test
    {
        test::FixtureServer server;
        Fixture fixture;

        Refresh() { fixture.writeBuiltIn (builtInCatalogue.dump()); }

        /** Refreshes from a path of the fixture server and waits until the request is over. */
        std::unique_ptr<LibraryState> refreshFrom (const std::string& path, std::chrono::milliseconds timeout = 15s)
        {
            auto state = fixture.makeState (server.url (path), timeout);
            state->refreshCatalogue();
            // The flag must be up as soon as refreshCatalogue() returns; if it rose later, the
            // wait below would end at once and the test would look too early. EXPECT is used
            // because ASSERT cannot be used in a function that returns a value.
            EXPECT_TRUE (state->fetchingCatalogue());
            EXPECT_TRUE (test::pumpUntil ([&] { return ! state->fetchingCatalogue(); }));
            return state;
        }
    };

    TEST_F (Refresh, AnAcceptedAnswerReplacesProductsAndIsStoredExactly)
    {
        int productChanges = 0;
        auto state = fixture.makeState (server.url ("/catalogue/ok"));
        auto observation = state->products.observe ([&] (const auto&) { ++productChanges; });

        state->refreshCatalogue();
        ASSERT_TRUE (test::pumpUntil ([&] { return ! state->fetchingCatalogue(); }));

        EXPECT_EQ (ids (state->products), (Ids{"kelphall", "remote-only"}));
        // Exactly one notification: registering the observer must not call it, and the scan that
        // ends the refresh must not assign the products again.
        EXPECT_EQ (productChanges, 1);

        // The next launch without network starts from the stored copy.
        fixture.reloadDefaults();
        auto stored = fixture.defaults->dataFor (LibraryState::storedCatalogueKey);
        ASSERT_TRUE (stored.has_value());
        // The stored copy is the served file byte for byte, not the parsed products written out
        // again, so formatting is kept too.
        EXPECT_EQ (stored, readFileBytes (TSH_TEST_SUPPORT_DIR "/fixtures/remote-catalogue.json"));
        // This state has the default address and does not refresh, so its products can only come
        // from the stored copy.
        EXPECT_EQ (ids (fixture.makeState()->products), (Ids{"kelphall", "remote-only"}));
    }

    TEST_F (Refresh, ARefusedAnswerChangesNothing)
    {
        // This id is in neither the built-in nor the served catalogue, so the products show at
        // once which source was used.
        fixture.defaults->setData (LibraryState::storedCatalogueKey, json::array ({product ("stored-one")}).dump());
        const auto storedBefore = fixture.defaults->dataFor (LibraryState::storedCatalogueKey);

        // Only status 200 counts: 203 comes with the very catalogue that /catalogue/ok serves.
        for (auto path : {"/catalogue/redirect", "/catalogue/missing", "/catalogue/status-203", "/catalogue/status-204",
                          "/catalogue/duplicate", "/catalogue/empty", "/catalogue/oversized"})
        {
            // The rounds share one settings file, so each new state also starts from what the
            // previous refusal left behind.
            auto state = refreshFrom (path);
            EXPECT_EQ (ids (state->products), (Ids{"stored-one"})) << path;
            EXPECT_EQ (fixture.defaults->dataFor (LibraryState::storedCatalogueKey), storedBefore) << path;
            // A refused refresh gives the user no message.
            EXPECT_TRUE (state->message->empty()) << path;
        }

        // The redirect's target was never asked for: the redirect is refused, not followed.
        EXPECT_EQ (server.requestCount ("/catalogue/ok"), 0);
    }

    TEST_F (Refresh, AnAcceptedAnswerEndsWithAScan)
    {
        // Installed only under a name that the remote catalogue brings.
        fixture.folder.write ("home/Library/Audio/Plug-Ins/VST3/Remote Only.vst3/Contents/Info.plist",
                              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key>"
                              "<string>1.4</string></dict></plist>");
        // The product is on disk, but the built-in catalogue does not know it, so the scan below
        // finds nothing. That makes the later result depend on the new products.
        auto state = fixture.makeState (server.url ("/catalogue/ok"));
        state->scan();
        ASSERT_TRUE (state->installed->empty());

        // The scan comes last: the products and the stored copy are already the new ones.
        std::vector<std::string> productsWhenScanned;
        bool storedWhenScanned = false;
        // Takes its snapshot at the moment installed is assigned. A scan that ran before the
        // products were replaced or the copy was stored would leave the old ids or false here.
        auto observation = state->installed.observe (
            [&] (const auto&)
            {
                productsWhenScanned = ids (state->products);
                storedWhenScanned = fixture.defaults->dataFor (LibraryState::storedCatalogueKey).has_value();
            });

        state->refreshCatalogue();
        ASSERT_TRUE (test::pumpUntil ([&] { return ! state->fetchingCatalogue(); }));

        // The version is the CFBundleShortVersionString from the Info.plist written above.
        EXPECT_EQ (state->installed.get(), (std::map<std::string, std::string>{{"remote-only", "1.4"}}));
        EXPECT_EQ (productsWhenScanned, (Ids{"kelphall", "remote-only"}));
        EXPECT_TRUE (storedWhenScanned);
    }

    TEST_F (Refresh, TheSizeLimitHoldsOverHttp)
    {
        // Exactly 1,048,576 bytes is a catalogue; one byte more was refused in ARefusedAnswerChangesNothing.
        auto state = refreshFrom ("/catalogue/largest");
        EXPECT_EQ (ids (state->products), (Ids{"kelphall", "remote-only"}));
        auto stored = fixture.defaults->dataFor (LibraryState::storedCatalogueKey);
        ASSERT_TRUE (stored.has_value());
        // The limit is inclusive: 1,048,576 is 1024 × 1024. The stored size shows that the full
        // body was kept, not just the part that holds the products.
        EXPECT_EQ (stored->size(), 1'048'576u);
    }

    TEST_F (Refresh, ATimeOutIsSilentAndEndsTheFetch)
    {
        // The 300 ms go to the state as its request timeout. Nothing else here ends the request
        // early, so the wait in refreshFrom succeeds because the timeout clears the fetching flag.
        auto state = refreshFrom ("/catalogue/stall", 300ms);
        EXPECT_EQ (ids (state->products), (Ids{"kelphall", "lanternverb", "thistle-saturator"}));
        EXPECT_FALSE (fixture.defaults->dataFor (LibraryState::storedCatalogueKey).has_value());
    }

    // A call made while a request is out is ignored, neither queued nor sent. The slow path keeps
    // the first request open long enough for the second call to meet it.
    TEST_F (Refresh, TwoQuickCallsStartOneRequest)
    {
        auto state = fixture.makeState (server.url ("/catalogue/slow-ok"));
        state->refreshCatalogue();
        state->refreshCatalogue();
        ASSERT_TRUE (test::pumpUntil ([&] { return ! state->fetchingCatalogue(); }));
        EXPECT_EQ (server.requestCount ("/catalogue/slow-ok"), 1);

        // Once the flag is down a new call goes through, so the count rises from 1 to 2; the guard
        // must not stay set after a finished request.
        state->refreshCatalogue();
        ASSERT_TRUE (test::pumpUntil ([&] { return ! state->fetchingCatalogue(); }));
        EXPECT_EQ (server.requestCount ("/catalogue/slow-ok"), 2);
    }

    // The settings and the HTTP client belong to the fixture and outlive the state, so a late
    // answer that was still handled would leave a stored catalogue behind.
    TEST_F (Refresh, AnAnswerArrivingAfterTheModelIsGoneIsDropped)
    {
        auto state = fixture.makeState (server.url ("/catalogue/slow-ok"));
        state->refreshCatalogue();
        // The server holds its answer for half a second: the model goes while the request is out.
        ASSERT_TRUE (test::pumpUntil ([&] { return server.requestCount ("/catalogue/slow-ok") == 1; }));
        state.reset();
        // Longer than the half second the server waits, which leaves about 300 ms for the late
        // answer to arrive and be delivered before the check.
        test::pumpFor (800ms);

        EXPECT_FALSE (fixture.defaults->dataFor (LibraryState::storedCatalogueKey).has_value());
    }
} // namespace
} // namespace tsh
