/*
 * Puts a product row on a real window, drives it through states of the library model and reads the
 * result back from its controls. Tests change the session, the installed versions, the download
 * status or the uninstalling flag and then call show(), which derives a row state from the model
 * and hands it to the row. Clicks travel through the message queue to callbacks that record their
 * arguments. The last test leaves the row aside and checks how artwork is chosen from the images
 * present, the product and the dark flag.
 */
#include "ui/library/ProductRow.h"
#include "support/MessagePump.h"
#include "support/app/WindowFixture.h"
#include "ui/look/HubTheme.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    using test::grant;

    /** What a row shows, read from its real controls. */
    struct Shown
    {
        std::string installed;
        std::string download; // button text, status text or "" when the cell is empty
        // Tells a button from a status text, since both end up in the same download string.
        bool downloadIsButton = false;
        std::string install; // "" when there is no button
        bool installEnabled = false;
        bool uninstall = false;
        bool uninstallEnabled = false;

        // The defaulted comparison takes in every member, so a field added here is compared at
        // once; the printer below has to be extended by hand.
        bool operator== (const Shown&) const = default;
    };

    // GoogleTest finds this by argument-dependent lookup and prints both sides of a failed
    // comparison with it. An absent Install or Uninstall button also prints as disabled, because
    // its enabled flag stays false.
    std::ostream& operator<< (std::ostream& out, const Shown& s)
    {
        return out << "{" << s.installed << " | " << s.download << (s.downloadIsButton ? " [button]" : "") << " | " << s.install
                   << (s.installEnabled ? "" : " (disabled)") << " | " << (s.uninstall ? "Uninstall" : "-")
                   << (s.uninstallEnabled ? "" : " (disabled)") << "}";
    }

    /** Rows on a real window, as the screen holds them. */
    struct Rows : testing::Test
    {
        // Members are built in this order and destroyed in reverse: the model reference needs the
        // fixture, the palette comes from the theme, and the row takes artwork, palette and
        // actions. The row goes before the window, its parent.
        test::ModelFixture fixture{false};
        LibraryState& model = *fixture.model;
        HubTheme theme{false, BundleResources (TSH_BUILD_RESOURCES)};
        Palette palette = theme.palette();
        // One entry per fetch call, in order: the grant and the run flag, which the tests expect
        // to be false from the download cell and true from the install button.
        std::vector<std::pair<Grant, bool>> fetched;
        std::vector<std::string> uninstalled;
        // The row is constructed with this while the callbacks are still empty. SetUp fills them
        // in later, so the click test passes only if the row uses this same object.
        LibraryActions actions;
        juce::Component window;
        ProductRow row{model.artwork(), palette, actions};
        Product product = test::product ("lanternverb", "Lanternverb", "Effect");
        // The processor the rows are judged for. An arm64 grant can then be downloaded but not
        // installed, while a universal one allows both.
        std::string host = "x86_64";

        void SetUp() override
        {
            actions.fetch = [this] (const Grant& g, bool run) { fetched.emplace_back (g, run); };
            actions.uninstall = [this] (const Product& p) { uninstalled.push_back (p.id); };
            window.setBounds (0, 0, 600, 60);
            window.addAndMakeVisible (row);
            row.setBounds (0, 0, 533, ProductRow::height);
            // Creates the native window once its bounds and its child are in place.
            window.addToDesktop (0);
        }

        // Runs before the members are destroyed, so the window leaves the desktop while the row
        // and the theme still exist.
        void TearDown() override { window.removeFromDesktop(); }

        // Call this after each change to the model; until then the controls still hold the
        // previous state.
        Shown show()
        {
            row.show (productRowState (model, product, host, false));
            Shown s;
            s.installed = row.installedCell().text().toStdString();
            // The button wins over the text, and with neither visible the string stays empty.
            // isVisible() reports a component's own flag, not that of its parents, so the window
            // itself need not be visible.
            if (row.downloadButton().isVisible())
            {
                s.download = row.downloadButton().getButtonText().toStdString();
                s.downloadIsButton = true;
            }
            else if (row.downloadText().isVisible())
                s.download = row.downloadText().text().toStdString();
            if (row.installButton().isVisible())
            {
                s.install = row.installButton().getButtonText().toStdString();
                s.installEnabled = row.installButton().isEnabled();
            }
            s.uninstall = row.uninstallButton().isVisible();
            // A hidden button counts as disabled whatever its own flag says, so expected rows
            // without Uninstall end in false, false.
            s.uninstallEnabled = s.uninstall && row.uninstallButton().isEnabled();
            return s;
        }

        // triggerClick() only posts a message, and the button's callback runs when the queue is
        // pumped. Without the pump the recorded call would still be missing when the test looks
        // for it.
        void click (juce::Button& button)
        {
            button.triggerClick();
            test::pumpPending();
        }
    };

    TEST_F (Rows, FollowTheRowStateTable)
    {
        struct Case
        {
            const char* what;
            // std::nullopt leaves the product out of the installed map, which gives a dash and no
            // Uninstall button.
            std::optional<std::string> installed;
            std::vector<Grant> grants;
            Shown expected;
        };
        const std::string dash = "\xe2\x80\x94";
        // The expected values follow the order of Shown. With 1.4 installed and 2.0.1 granted, the
        // row offers Update 2.0.1; with 2.0 on both sides the install cell is empty. A grant for
        // another product counts as none, and an installed version that does not parse, such as
        // beta, gets no update.
        const std::vector<Case> cases{
            {"not installed, installer",
             std::nullopt,
             {grant ("lanternverb", "2.0", "universal")},
             {dash, "Download", true, "Install", true, false, false}},
            {"installed at the granted version",
             "2.0",
             {grant ("lanternverb", "2.0", "x86_64")},
             {"2.0", "Download", true, "", false, true, true}},
            {"installed, newer installer",
             "1.4",
             {grant ("lanternverb", "2.0.1", "x86_64")},
             {"1.4", "Download", true, "Update 2.0.1", true, true, true}},
            {"not installed, only for Apple silicon",
             std::nullopt,
             {grant ("lanternverb", "2.0", "arm64")},
             {dash, "Apple Silicon", true, "", false, false, false}},
            {"installed, other installer without architecture",
             "1.0",
             {grant ("lanternverb", "2.0", std::nullopt)},
             {"1.0", "Intel", true, "", false, true, true}},
            {"no grants", std::nullopt, {}, {dash, "Unavailable", false, "", false, false, false}},
            {"installed, no grants",
             "3.1",
             {grant ("other", "9.0", "universal")},
             {"3.1", "Unavailable", false, "", false, true, true}},
            {"installed version that does not parse",
             "beta",
             {grant ("lanternverb", "2.0", "universal")},
             {"beta", "Download", true, "", false, true, true}},
        };
        for (const auto& c : cases)
        {
            // Both inputs are set anew for every case, because the cases share one row. The row
            // must therefore also clear what the case before it showed.
            model.session = test::account (c.grants);
            model.installed = c.installed ? std::map<std::string, std::string>{{"lanternverb", *c.installed}}
                                          : std::map<std::string, std::string>{};
            EXPECT_EQ (show(), c.expected) << c.what;
        }
    }

    // With no session the download cell is empty; Unavailable is kept for an account without a
    // matching grant. Uninstall still follows the installed version.
    TEST_F (Rows, SignedOutShowOnlyWhatIsInstalled)
    {
        model.installed = Versions{{"lanternverb", "1.2.3"}};
        EXPECT_EQ (show(), (Shown{"1.2.3", "", false, "", false, true, true}));

        model.installed = Versions{};
        EXPECT_EQ (show(), (Shown{"\xe2\x80\x94", "", false, "", false, false, false}));
    }

    // A status replaces the download button with text and keeps the install button visible but
    // disabled. With 1.0 installed its label turns into Update 2.0, still disabled, while
    // Uninstall stays enabled.
    TEST_F (Rows, ARunningTransferShowsItsStatusAndDisablesInstall)
    {
        model.session = test::account ({grant ("lanternverb", "2.0", "universal")});
        model.downloadStatus = Versions{{"lanternverb", "Requesting\xe2\x80\xa6"}};
        EXPECT_EQ (show(), (Shown{"\xe2\x80\x94", "Requesting\xe2\x80\xa6", false, "Install", false, false, false}));
        EXPECT_EQ (test::accessibleLabel (row.downloadText()), "Lanternverb download Requesting\xe2\x80\xa6");

        model.installed = Versions{{"lanternverb", "1.0"}};
        EXPECT_EQ (show(), (Shown{"1.0", "Requesting\xe2\x80\xa6", false, "Update 2.0", false, true, true}));
    }

    TEST_F (Rows, UninstallIsDisabledWhileAnyUninstallRuns)
    {
        model.installed = Versions{{"lanternverb", "1.0"}};
        // The flag names no product, so the button is disabled whichever product is being removed.
        // It stays visible meanwhile.
        model.uninstalling = true;
        EXPECT_EQ (show(), (Shown{"1.0", "", false, "", false, true, false}));
        model.uninstalling = false;
        EXPECT_TRUE (show().uninstallEnabled);
    }

    TEST_F (Rows, CarryTheirAccessibilityLabelsAndHelp)
    {
        model.session = test::account ({grant ("lanternverb", "2.0", "universal")});
        model.installed = Versions{{"lanternverb", "1.0"}};
        // Having 1.0 installed and 2.0 granted brings up the download, install and uninstall
        // controls together, so their labels can all be read after one call.
        show();

        EXPECT_EQ (test::accessibleLabel (row.productCell()), "Lanternverb, Effect");
        EXPECT_EQ (test::accessibleLabel (row.uninstallButton()), "Uninstall Lanternverb");
        EXPECT_EQ (row.uninstallButton().getTooltip().toStdString(),
                   "Move installed bundles to the Trash. Keep licences, presets and separate sample libraries.");
        EXPECT_EQ (test::accessibleLabel (row.downloadButton()), "Download");
        EXPECT_EQ (test::accessibleLabel (row.installButton()), "Update 2.0");
        EXPECT_EQ (test::accessibleLabel (row.installedCell()), "1.0");
    }

    TEST_F (Rows, ButtonsCallTheActionsWithTheirGrants)
    {
        const auto installer = grant ("lanternverb", "2.0", "universal");
        model.session = test::account ({installer});
        show();
        click (row.downloadButton());
        click (row.installButton());
        // Stops the test on a wrong count, since the indexing below would read past the end.
        ASSERT_EQ (fetched.size(), 2u);
        EXPECT_EQ (fetched[0], std::make_pair (installer, false));
        EXPECT_EQ (fetched[1], std::make_pair (installer, true));

        // On this host an arm64 grant brings no install button, so only the download cell is
        // clicked. The installed 1.0 is what brings up the Uninstall button used further down.
        const auto silicon = grant ("lanternverb", "3.0", "arm64");
        model.session = test::account ({silicon});
        model.installed = Versions{{"lanternverb", "1.0"}};
        show();
        click (row.downloadButton());
        ASSERT_EQ (fetched.size(), 3u);
        EXPECT_EQ (fetched[2], std::make_pair (silicon, false));

        click (row.uninstallButton());
        EXPECT_EQ (uninstalled, std::vector<std::string>{"lanternverb"});
    }

    // The order of choice is the app icon, then the brand image for the current scheme, then the
    // name. A dark scheme with only brands/lanternverb present falls through to the name and does
    // not borrow the light image.
    TEST_F (Rows, ChooseTheirArtwork)
    {
        auto picture = juce::Image (juce::Image::ARGB, 8, 8, true);
        struct Case
        {
            const char* what;
            Product product;
            std::vector<std::string> artwork;
            bool dark;
            ProductLead lead;
            std::string key;
            // Expected to be 0 unless the lead is an app icon.
            int iconSize;
        };
        const std::vector<Case> cases{
            {"TrackNest icon",
             test::product ("track-nest", "TrackNest", "Application"),
             {"TrackNest"},
             false,
             ProductLead::appIcon,
             "TrackNest",
             22},
            {"Swellforge icon",
             test::product ("tindle-swellforge", "Swellforge", "Effect"),
             {"Swellforge", "brands/tindle-swellforge"},
             false,
             ProductLead::appIcon,
             "Swellforge",
             27},
            {"Driftforge icon",
             test::product ("tindle-driftforge", "Driftforge", "Effect"),
             {"Driftforge"},
             true,
             ProductLead::appIcon,
             "Driftforge",
             27},
            {"no icon: generic brand",
             test::product ("track-nest", "TrackNest", "Application"),
             {"brands/track-nest"},
             false,
             ProductLead::brand,
             "brands/track-nest",
             0},
            {"light brand",
             product,
             {"brands/lanternverb", "brands/lanternverb-dark"},
             false,
             ProductLead::brand,
             "brands/lanternverb",
             0},
            {"dark brand",
             product,
             {"brands/lanternverb", "brands/lanternverb-dark"},
             true,
             ProductLead::brand,
             "brands/lanternverb-dark",
             0},
            {"dark without dark image: the name", product, {"brands/lanternverb"}, true, ProductLead::name, "", 0},
            {"nothing: the name", product, {}, false, ProductLead::name, "", 0},
        };
        for (const auto& c : cases)
        {
            // A fresh map for each case, so that an image from an earlier one cannot be chosen.
            Artwork artwork;
            for (const auto& key : c.artwork)
                artwork[key] = picture;
            auto state = productCellState (artwork, c.product, c.dark);
            EXPECT_EQ (state.lead, c.lead) << c.what;
            EXPECT_EQ (state.artworkKey, c.key) << c.what;
            EXPECT_EQ (state.iconSize, c.iconSize) << c.what;
            EXPECT_EQ (state.accessibilityLabel, c.product.name + ", " + c.product.category) << c.what;
        }
    }
} // namespace
} // namespace tsh
