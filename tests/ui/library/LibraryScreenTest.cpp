/*
 * Checks the library screen over a real library model in both directions: a change to the model
 * must show on the screen, and a click or typed text must reach the model or the list of recorded
 * actions. The screen is built by make(), so state set before that call tests the first layout and
 * state set after it tests the updating. Actions such as signing in, installing or uninstalling
 * are seen as strings in calls, which the tests compare in order. Changes to the model show at
 * once, while clicks and typed text are posted and need a turn of the message loop. Time is the
 * fixture's now, which the tests set before they call tick().
 */
#include "library/HubUpdateIndicator.h"
#include "support/app/ScreenFixture.h"
#include "ui/mascot/ReservedAreas.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    using Rects = std::vector<juce::Rectangle<double>>;

    struct Screen : testing::Test, test::ScreenFixture
    {
        LibraryScreen::Parts parts() { return screen->parts(); }

        // triggerClick() posts the click, so its effect is there only after the message loop has
        // turned. A disabled button ignores it, which the test of "Update all" relies on.
        void click (juce::Button& button)
        {
            button.triggerClick();
            test::pumpPending();
        }
    };

    TEST_F (Screen, HeaderSignedOutOffersAccountAndSignIn)
    {
        make();
        auto p = parts();
        EXPECT_TRUE (p.createAccount.isVisible());
        EXPECT_TRUE (p.signIn.isVisible());
        EXPECT_FALSE (p.signOut.isVisible());
        EXPECT_FALSE (p.accountName.isVisible());
        EXPECT_EQ (p.title.text(), "Tindle Sounds Hub");

        click (p.createAccount);
        click (p.signIn);
        // Both buttons lead to the same action, and its argument tells which page to open.
        EXPECT_EQ (calls, (std::vector<std::string>{"login(create)", "login(sign in)"}));
    }

    TEST_F (Screen, ReturnSignsInLikeADefaultButton)
    {
        // A key needs a native peer to enter through, so the screen is put in a window on the
        // desktop. The test gives no control the focus, which leaves the screen itself to turn
        // Return into a press of "Sign in".
        juce::Component window;
        window.setSize (1000, 720);
        make();
        window.addAndMakeVisible (*screen);
        window.setVisible (true);
        window.addToDesktop (0);

        ASSERT_NE (window.getPeer(), nullptr);
        window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        test::pumpPending();
        EXPECT_EQ (calls, (std::vector<std::string>{"login(sign in)"}));

        // Signed in there is no default button.
        model.session = test::account ({});
        window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        test::pumpPending();
        // The count is still the one from the first Return, so the second did nothing.
        EXPECT_EQ (calls.size(), 1u);

        // The window is a local and dies before the fixture's screen, so the screen is taken out
        // first.
        window.removeChildComponent (screen);
        window.removeFromDesktop();
    }

    TEST_F (Screen, HeaderSignedInShowsTheAccountAndSignOut)
    {
        model.session = test::account ({}, "robin@example.org");
        make();
        auto p = parts();
        EXPECT_FALSE (p.createAccount.isVisible());
        EXPECT_FALSE (p.signIn.isVisible());
        EXPECT_TRUE (p.accountName.isVisible());
        EXPECT_EQ (p.accountName.text(), "robin@example.org");
        click (p.signOut);
        EXPECT_EQ (calls, (std::vector<std::string>{"logout"}));
        // The account name sits before the sign-out button, both at the right edge.
        EXPECT_LT (p.accountName.getRight(), p.signOut.getX());
        // The position is within the header, which is 960 wide: 1000 less a margin of 20 on each
        // side.
        EXPECT_EQ (p.signOut.getRight(), 960);
    }

    TEST_F (Screen, RefreshShowsABusyIndicatorWhileItsRequestsRun)
    {
        make();
        auto p = parts();
        EXPECT_FALSE (p.refreshIndicator.isVisible());
        // The flag is observed by the screen, so the indicator appears without a message loop or a
        // call to lay out again.
        refreshing = true;
        EXPECT_TRUE (p.refreshIndicator.isVisible());
        EXPECT_EQ (p.refreshIndicator.getX(), p.refreshButton.getRight() + 8) << "beside Refresh";
        refreshing = false;
        EXPECT_FALSE (p.refreshIndicator.isVisible());
    }

    TEST_F (Screen, TheSearchFieldsClearButtonEmptiesTheSearch)
    {
        make();
        auto p = parts();
        EXPECT_FALSE (p.clearSearch.isVisible());
        p.searchField.setText ("kelp", true); // as typing does: the change arrives on the next turn
        test::pumpPending();
        EXPECT_EQ (model.search.get(), "kelp");
        ASSERT_TRUE (p.clearSearch.isVisible());
        click (p.clearSearch);
        EXPECT_EQ (model.search.get(), "");
        EXPECT_TRUE (p.searchField.isEmpty());
        EXPECT_FALSE (p.clearSearch.isVisible());

        // A search set elsewhere shows the button too.
        model.search = "echo";
        // This is the opposite direction, from the model to the field, and it needs no turn of the
        // loop.
        EXPECT_EQ (p.searchField.getText(), "echo");
        EXPECT_TRUE (p.clearSearch.isVisible());
    }

    TEST_F (Screen, TheGamesTabShowsTheGamesAndAMissMakesTheMascotLaugh)
    {
        model.tab = LibraryTab::games;
        make();
        auto p = parts();
        ASSERT_TRUE (p.gamesPanel.isVisible());
        // The block starts 14 below the navigation row and ends 14 above the message line, so its
        // height is the distance between the two less both gaps.
        EXPECT_EQ (p.gamesPanel.getBounds(), juce::Rectangle<int> (20, p.navigation.getBottom() + 14, 960,
                                                                   p.messageLine.getY() - 14 - (p.navigation.getBottom() + 14)))
            << "the whole content block, between the navigation row and the message line";
        auto games = p.gamesPanel.parts();
        EXPECT_EQ (games.picker.options(), (std::vector<std::string>{"Tic-tac-toe", "Hangman", "Basketball"}));
        EXPECT_TRUE (games.ticTacToe.isVisible());

        // A miss laughs through the screen's actions, a hit does not.
        model.games().tab = GameTab::hangman;
        model.games().word = "ECHO";
        model.games().guesses = Guesses{};
        // Both clicks are posted and then delivered in order by one pump. E is in ECHO and Z is
        // not, so exactly one laugh must be recorded.
        games.hangman.keyboard().button (4).triggerClick();  // E
        games.hangman.keyboard().button (25).triggerClick(); // Z
        test::pumpPending();
        EXPECT_EQ (calls, (std::vector<std::string>{"laughBuddy"}));
    }

    TEST_F (Screen, MessageLineRules)
    {
        make();
        auto p = parts();
        EXPECT_TRUE (p.messageLine.isVisible());
        // With no message set, a signed-out user sees this hint. A message takes its place,
        // signing in leaves that message alone, and only an empty message with a signed-in user
        // hides the line.
        EXPECT_EQ (p.messageLine.text(), "Create an account or sign in to download released apps.");

        model.message = "Refreshed the library.";
        EXPECT_EQ (p.messageLine.text(), "Refreshed the library.");

        model.session = test::account ({});
        EXPECT_EQ (p.messageLine.text(), "Refreshed the library.");
        model.message = "";
        EXPECT_FALSE (p.messageLine.isVisible());
    }

    TEST_F (Screen, UpdateIndicatorHasThreeForms)
    {
        make();
        auto p = parts();
        EXPECT_TRUE (p.checkForUpdate.isVisible());
        EXPECT_EQ (p.checkForUpdate.getButtonText(), "Check for Hub update");
        EXPECT_FALSE (p.updateHub.isVisible());
        EXPECT_FALSE (p.updateStatus.isVisible());
        click (p.checkForUpdate);

        model.hubRelease = HubRelease{"1.2.0", *Url::parse ("https://downloads.tindlesounds.example/TindleSoundsHub-1.2.0.pkg")};
        EXPECT_FALSE (p.checkForUpdate.isVisible());
        EXPECT_TRUE (p.updateHub.isVisible());
        EXPECT_EQ (p.updateHub.getButtonText(), "Update Hub 1.2.0");
        click (p.updateHub);
        // Checking and updating go through the same action, so the two clicks record the same name
        // twice.
        EXPECT_EQ (calls, (std::vector<std::string>{"updateHub", "updateHub"}));

        // A running Hub download wins over a known release.
        model.downloadStatus = Versions{{"tindle-sounds-hub", "42%"}};
        EXPECT_TRUE (p.updateStatus.isVisible());
        EXPECT_EQ (p.updateStatus.text(), "Hub update 42%");
        EXPECT_FALSE (p.updateHub.isVisible());
        EXPECT_FALSE (p.checkForUpdate.isVisible());
    }

    TEST_F (Screen, UpdateButtonPulsesEveryTwoSeconds)
    {
        model.hubRelease = HubRelease{"1.2.0", *Url::parse ("https://downloads.tindlesounds.example/hub.pkg")};
        now = 10.0; // halved 5: odd, plain
        make();
        auto p = parts();

        std::vector<bool> looks;
        // The look follows the whole part of the time halved: odd is plain, even is lit. 12 gives
        // 6 and is lit, 15.9 gives 7 and is still plain, 16 gives 8 and is lit. The last value
        // checks a time as large as a real clock's: it gives 882500000, which is even.
        for (double t : {10.0, 12.0, 14.0, 15.9, 16.0, 1'765'000'001.0})
        {
            now = t;
            // The button changes its look when tick() reads the clock, so setting now is not
            // enough.
            screen->tick();
            looks.push_back (p.updateHub.lit());
        }
        EXPECT_EQ (looks, (std::vector<bool>{false, true, false, false, true, true}));

        // The two looks differ on screen: yellow text on black, black text on yellow.
        now = 12.0;
        screen->tick();
        auto lit = p.updateHub.createComponentSnapshot (p.updateHub.getLocalBounds());
        now = 10.0;
        screen->tick();
        auto plain = p.updateHub.createComponentSnapshot (p.updateHub.getLocalBounds());
        // The point 3 pixels in, at half height, lies on the background left of the text. It must
        // be dark when the button is lit and bright when it is plain.
        EXPECT_EQ (lit.getPixelAt (3, lit.getHeight() / 2).getBrightness() < 0.2f, true);
        EXPECT_EQ (plain.getPixelAt (3, plain.getHeight() / 2).getBrightness() > 0.7f, true);
    }

    TEST_F (Screen, ThePulsesTimerRunsOnlyWhileTheUpdateButtonMayPulseAndWakesAtItsNextChange)
    {
        now = 10.0;
        make();
        EXPECT_FALSE (screen->pulsing()) << "no release known: nothing pulses";

        model.hubRelease = HubRelease{"1.2.0", *Url::parse ("https://downloads.tindlesounds.example/hub.pkg")};
        EXPECT_TRUE (screen->pulsing());

        // Each wake-up lands just past the next change of look, never sooner.
        struct Wake
        {
            double at;
            int afterAtLeast, afterAtMost;
        };
        // The look changes at even seconds. From 11.5 the next change is at 12, so 500 ms is the
        // least; from 11.999 it is 1 ms. The upper bound allows at most 10 ms of lateness. A
        // wake-up that came early would find the old look and have to be set again.
        for (const auto& [at, least, most] :
             {Wake{10.0, 2000, 2010}, Wake{11.5, 500, 510}, Wake{11.999, 1, 10}, Wake{1'765'000'001.25, 750, 760}})
            EXPECT_TRUE (millisecondsToNextPulse (at) >= least && millisecondsToNextPulse (at) <= most)
                << at << ": " << millisecondsToNextPulse (at);
        // Waiting the given time must really cross a change: 11.3 is plain and lands just after
        // 12, which is lit, and 12.7 is lit and lands just after 14, which is plain.
        for (double at : {10.0, 11.3, 12.7})
            EXPECT_NE (updateButtonLit (at, false), updateButtonLit (at + millisecondsToNextPulse (at) / 1000.0, false)) << at;

        // The second argument is reduced motion. Switching it on while the screen is up has to
        // stop the timer, and switching it off has to start it again, since the release is still
        // known.
        screen->changeAppearance (false, true);
        EXPECT_FALSE (screen->pulsing()) << "reduced motion: the button stays plain and nothing wakes";
        screen->changeAppearance (false, false);
        EXPECT_TRUE (screen->pulsing());

        model.hubRelease = std::nullopt;
        EXPECT_FALSE (screen->pulsing());
    }

    TEST_F (Screen, UpdateButtonStaysPlainWithReducedMotion)
    {
        model.hubRelease = HubRelease{"1.2.0", *Url::parse ("https://downloads.tindlesounds.example/hub.pkg")};
        // Set before make(), so the screen starts with it. 12 and 16 are times at which the button
        // would otherwise be lit.
        reduceMotion = true;
        make();
        for (double t : {10.0, 12.0, 14.0, 16.0})
        {
            now = t;
            screen->tick();
            EXPECT_FALSE (parts().updateHub.lit()) << t;
        }
    }

    TEST_F (Screen, LocalFilesMenuInstallsAPackage)
    {
        make();
        auto menu = screen->localFilesMenu();
        std::vector<std::string> items;
        // The menu is walked without being shown, and the action of each item that has one is run
        // directly. The list of calls then proves that the single item leads to the installer.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            items.push_back (it.getItem().text.toStdString());
            if (it.getItem().action)
                it.getItem().action();
        }
        EXPECT_EQ (items, (std::vector<std::string>{"Install package\xe2\x80\xa6"}));
        EXPECT_EQ (calls, (std::vector<std::string>{"installer"}));
        EXPECT_EQ (parts().localFiles.getButtonText(), "Local files");
    }

    TEST_F (Screen, TabsSwitchTheContentBlock)
    {
        make();
        auto p = parts();
        // The two tab buttons are toggles that follow the tab in the model, so exactly one of them
        // is on.
        EXPECT_TRUE (p.libraryTab.getToggleState());
        EXPECT_FALSE (p.gamesTab.getToggleState());
        EXPECT_TRUE (p.table.isVisible());

        click (p.gamesTab);
        EXPECT_EQ (model.tab.get(), LibraryTab::games);
        EXPECT_TRUE (p.gamesTab.getToggleState());
        EXPECT_FALSE (p.libraryTab.getToggleState());
        EXPECT_FALSE (p.table.isVisible());
        EXPECT_FALSE (p.searchRow.isVisible());
        EXPECT_TRUE (p.gamesPanel.isVisible());

        // The header, message line and bottom bar stay.
        EXPECT_TRUE (p.gamesPanel.isVisible());
        EXPECT_TRUE (p.signIn.isVisible());
        EXPECT_TRUE (p.messageLine.isVisible());
        EXPECT_TRUE (p.gamesTab.isVisible());

        click (p.libraryTab);
        EXPECT_EQ (model.tab.get(), LibraryTab::library);
        EXPECT_TRUE (p.table.isVisible());
        EXPECT_FALSE (p.gamesPanel.isVisible());
    }

    TEST_F (Screen, SearchFilterAndTypeControlsAreBound)
    {
        useCatalogue();
        make();
        auto p = parts();
        // The whole catalogue has seven rows; the later counts are measured against it.
        EXPECT_EQ (p.table.rows().size(), 7u);

        p.searchField.setText ("effects", juce::sendNotification);
        test::pumpPending();
        EXPECT_EQ (model.search.get(), "effects");
        EXPECT_EQ (p.table.rows().size(), 3u);

        model.search = "kelp";
        EXPECT_EQ (p.searchField.getText(), "kelp");
        EXPECT_EQ (p.table.rows().size(), 1u);
        // The search is cleared so that the next checks are not narrowed by it as well.
        model.search = "";

        // Nothing in this catalogue is installed yet, so the filter leaves no rows. The table then
        // offers a text instead, and the pointer to it must be checked before use.
        click (p.filterPicker.segment (1)); // "Installed"
        EXPECT_EQ (model.filter.get(), LibraryFilter::installed);
        ASSERT_NE (p.table.emptyText(), nullptr);
        EXPECT_EQ (p.table.emptyText()->text(), "No apps match the current filters.");
        model.filter = LibraryFilter::allApps;
        EXPECT_EQ (p.filterPicker.selected(), "All apps");

        click (p.typePicker.segment (2)); // "Effects"
        EXPECT_EQ (model.productType.get(), ProductType::effects);
        // The choice is also written to the settings under its visible name, which is what the
        // next launch reads back.
        EXPECT_EQ (fixture.defaults.stringFor ("library.productType"), std::optional<std::string> ("Effects"));
        EXPECT_EQ (p.table.rows().size(), 3u);

        click (p.groupByType);
        EXPECT_TRUE (model.groupByType.get());
        EXPECT_TRUE (fixture.defaults.boolFor ("library.groupByType"));
        // The type filter is still on "Effects", so grouping finds a single type and makes one
        // heading.
        ASSERT_EQ (p.table.sectionHeadings().size(), 1u);
        EXPECT_EQ (p.table.sectionHeadings()[0]->text(), "Effects");
    }

    TEST_F (Screen, ListSettingsPersistAcrossLaunches)
    {
        useCatalogue();
        make();
        click (parts().typePicker.segment (3)); // "Software"
        click (parts().groupByType);

        // The next launch: a model and a screen of their own on the settings file as it was written.
        UserDefaults reloaded (fixture.folder / "settings.json");
        LibraryState nextModel (LibraryEnvironment{reloaded, *fixture.resources, *fixture.http, "http://127.0.0.1:9/unused"});
        // The products are no part of the settings, so they are handed over by hand; without them
        // the table would have no rows to group.
        nextModel.products = model.products.get();
        LibraryScreen next (nextModel, recordingActions(), ScreenEnvironment{});
        next.setSize (1000, 720);

        auto p = next.parts();
        EXPECT_EQ (p.typePicker.selected(), "Software");
        EXPECT_TRUE (p.groupByType.getToggleState());
        ASSERT_EQ (p.table.sectionHeadings().size(), 1u);
        EXPECT_EQ (p.table.sectionHeadings()[0]->text(), "Software");
        EXPECT_EQ (p.table.rows().size(), 2u);
    }

    TEST_F (Screen, RowsOfTheTableAct)
    {
        useCatalogue();
        signInWithGrants();
        make();
        // Rows are looked up by product id, and the result is a pointer that is null when the
        // product has no row.
        auto* kelphall = parts().table.row ("kelphall");
        ASSERT_NE (kelphall, nullptr);
        // Version 2.1 is installed and 2.4 is granted, so the install button offers the newer
        // version instead of a first install.
        EXPECT_EQ (kelphall->installButton().getButtonText(), "Update 2.4");
        click (kelphall->installButton());
        click (kelphall->uninstallButton());
        EXPECT_EQ (calls, (std::vector<std::string>{"fetch kelphall and run", "uninstall kelphall"}));
    }

    TEST_F (Screen, AChangeRedrawsOnlyTheRowsItChanges)
    {
        useCatalogue();
        signInWithGrants();
        make();
        auto& table = parts().table;

        // One entry of the map changes, and although the whole map is observed only the row of
        // that product may be drawn again.
        model.downloadStatus.modify ([] (auto& status) { status["tindle-swellforge"] = "9.0 MB of 18.6 MB"; });
        EXPECT_EQ (table.rowsRedrawnLastTime(), 1);
        model.message = "Nothing for the rows.";
        EXPECT_EQ (table.rowsRedrawnLastTime(), 0);
        model.uninstalling = true; // every installed row's Uninstall button
        // Three products are installed here, and their rows are the ones whose button changes; the
        // other four of the seven must stay untouched.
        EXPECT_EQ (table.rowsRedrawnLastTime(), 3);
    }

    TEST_F (Screen, MissingArtworkLeavesNoGap)
    {
        // A second fixture without artwork stands beside the usual one, so the two layouts can be
        // compared in one test.
        test::ScreenFixture bare ({.withArtwork = false});
        auto& withoutArt = bare.make();
        auto without = withoutArt.parts();
        EXPECT_FALSE (without.hubIcon.isVisible());
        EXPECT_FALSE (without.tindleLogo.isVisible());
        // The title starts where the icon would have been, and the header is only as tall as its text.
        EXPECT_EQ (without.title.getScreenPosition().x - withoutArt.getScreenPosition().x, 20);
        // The icon is 46 high and sets the height of the header when it is there.
        EXPECT_LT (without.header.getHeight(), 46);

        auto& withArt = make();
        auto with = withArt.parts();
        ASSERT_TRUE (with.hubIcon.isVisible()) << "the build's Resources hold the Hub icon";
        ASSERT_TRUE (with.tindleLogo.isVisible());
        EXPECT_EQ (with.hubIcon.getBounds(), juce::Rectangle<int> (0, 0, 46, 46));
        // The icon's width and then a gap of 8.
        EXPECT_EQ (with.title.getX(), 46 + 8);
        EXPECT_EQ (with.tindleLogo.getRight(), 960);
        // The Games button stays centred either way.
        EXPECT_EQ (with.gamesTab.getBounds(), without.gamesTab.getBounds());
    }

    TEST_F (Screen, ReservedRectanglesForAKnownLayout)
    {
        useCatalogue();
        model.session = test::account ({}); // signed in, no message: no message line
        make (1000, 720);
        // The order of the list is fixed and the indices below depend on it: header, navigation,
        // search, type, the seven rows at 4 to 10, the mascot's bar at 11, the logo at 12 and
        // Games at 13.
        const auto rects = screen->reservedRectangles();
        auto p = parts();

        // Header, navigation, search and type rows, each row of the table that can be seen, Kiko, the logo, Games.
        ASSERT_GE (rects.size(), 7u + 4u);
        EXPECT_EQ (rects[0], juce::Rectangle<double> (20, 20, 960, 46));
        EXPECT_EQ (rects[1], p.navigation.getBounds().toDouble());
        // Each block follows the one above after a gap of 14: the header ends at 66, so navigation
        // starts at 80. That row and the next are 24 high, which puts the search at 118 and the
        // types at 156.
        EXPECT_EQ (rects[1].getY(), 20 + 46 + 14);
        EXPECT_EQ (rects[2].getY(), 80 + 24 + 14);
        EXPECT_EQ (rects[3].getY(), 118 + 24 + 14);
        EXPECT_EQ (rects[2], p.searchRow.getBounds().toDouble());
        EXPECT_EQ (rects[3], p.typeRow.getBounds().toDouble());

        // The type row ends at 180, and the gap puts the table at 194. Its rows start below the
        // headings.
        const auto tableTop = 156 + 24 + 14;
        EXPECT_EQ (p.table.getY(), tableTop);
        const auto firstRow = tableTop + p.table.headings().getHeight();
        // Rows are 54 high without a gap, so the seventh starts 324 below the first.
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ (rects[4 + i], juce::Rectangle<double> (20, firstRow + 54.0 * static_cast<double> (i), 533, 54)) << i;

        // The mascot's settings bar at the left of the bottom bar, then the logo and Games.
        ASSERT_EQ (rects.size(), 14u);
        // The bar's bounds are relative to the bottom bar, so the position of that parent is added
        // to get the screen's coordinates, which the list uses.
        EXPECT_EQ (rects[11], (p.buddyBar.getBounds() + p.bottomBar.getPosition()).toDouble());
        EXPECT_EQ (rects[11].getX(), 20);
        // The logo ends at 980 and 700, which is 20 from the right and bottom edges of a screen of
        // 1000 by 720.
        EXPECT_EQ (rects[12], juce::Rectangle<double> (908, 662, 72, 38));
        EXPECT_EQ (rects[13], (p.gamesTab.getBounds() + p.gamesTab.getParentComponent()->getPosition()).toDouble());

        // The layer over the screen received exactly these.
        EXPECT_EQ (p.roamingLayer.areas(), rects);
        EXPECT_EQ (p.roamingLayer.getBounds(), screen->getLocalBounds());
    }

    TEST_F (Screen, ReservedRectanglesFollowScrollingAndLayout)
    {
        std::vector<Product> many;
        // Forty rows of 54 make 2160, far more than the screen's 720, so the table has to scroll.
        for (int i = 0; i < 40; ++i)
            many.push_back (test::product ("product-" + std::to_string (i), "Product " + std::to_string (i), "Effect"));
        model.products = many;
        make (1000, 720);
        auto p = parts();
        auto before = screen->reservedRectangles();
        // Scrolls by exactly ten rows.
        p.table.setViewPosition (0, 54 * 10);
        auto after = screen->reservedRectangles();
        // The headings stay pinned to the top of what the table shows.
        EXPECT_EQ (p.table.headings().getY(), 54 * 10);
        EXPECT_TRUE (p.table.headings().isVisible());
        EXPECT_NE (before, after);

        // Rows are reported only with the part inside the table.
        const auto tableArea = p.table.getBounds().toDouble();
        for (const auto& r : after)
            EXPECT_FALSE (r.isEmpty());
        size_t rowsSeen = 0;
        for (const auto& r : after)
            if (r.getWidth() == 533)
            {
                ++rowsSeen;
                EXPECT_TRUE (tableArea.contains (r)) << r.toString();
            }
        // Two more than the height divided by 54 allows for a row cut off at the top and one at
        // the bottom. A table 400 high would allow 9.
        EXPECT_LE (rowsSeen, static_cast<size_t> (tableArea.getHeight() / 54 + 2));

        // A new size lays the screen out again and hands over the new rectangles.
        screen->setSize (720, 460);
        // The width is 720 less the two margins of 20, while the height of the header stays as it
        // was.
        EXPECT_EQ (screen->reservedRectangles()[0], juce::Rectangle<double> (20, 20, 680, 46));
    }
    // Goes through the reasons for a disabled button one by one. The button stays in place, and
    // its tooltip gives the reason that applies at the moment.
    TEST_F (Screen, UpdateAllActsOnlyWhenSomethingHasAnUpdateAndSaysWhyNot)
    {
        useCatalogue();
        make();
        auto p = parts();
        EXPECT_TRUE (p.updateAll.isVisible());
        EXPECT_FALSE (p.updateAll.isEnabled());
        EXPECT_EQ (p.updateAll.getTooltip(), "Sign in to download updates.");
        EXPECT_EQ (p.updateAll.getTitle(), "Update all apps");
        // Beside the update indicator, inside the navigation row.
        EXPECT_EQ (p.updateAll.getX(), p.checkForUpdate.getRight() + 8);
        EXPECT_LE (p.updateAll.getRight(), p.navigation.getWidth());

        // Signing in after make() shows that the button follows the model while the screen is up.
        signInWithGrants(); // Kelp Hall 2.1 installed, 2.4 granted
        EXPECT_TRUE (p.updateAll.isEnabled());
        EXPECT_EQ (p.updateAll.getTooltip(), "Download and install every update, saved in one folder you choose.");
        click (p.updateAll);
        EXPECT_EQ (calls, (std::vector<std::string>{"updateAll"}));

        // The only app with an update is already downloading, so there is nothing left to start.
        model.downloadStatus = Versions{{"kelphall", "12%"}};
        EXPECT_FALSE (p.updateAll.isEnabled());
        EXPECT_EQ (p.updateAll.getTooltip(), "Every update is downloading.");

        // The download is cleared first, so that the next tooltip comes from the installed version
        // alone.
        model.downloadStatus = Versions{};
        model.installed = Versions{{"kelphall", "2.4"}};
        EXPECT_FALSE (p.updateAll.isEnabled());
        EXPECT_EQ (p.updateAll.getTooltip(), "No installed app has an update.");
        // The list still holds the earlier press, so it is emptied to show that a click on the
        // disabled button records nothing.
        calls.clear();
        click (p.updateAll);
        EXPECT_TRUE (calls.empty());
    }

    TEST_F (Screen, UndoFollowsTheMessageLineWhileTheModelOffersIt)
    {
        useCatalogue();
        model.session = test::account ({});
        make();
        auto p = parts();
        model.message = "Kelp Hall was moved to the Trash. Restart any host that already loaded it.";
        // A message about an uninstall is not enough: the button depends on the model's flag, not
        // on the text.
        EXPECT_FALSE (p.undoUninstall.isVisible());

        model.undoAvailable = true;
        ASSERT_TRUE (p.undoUninstall.isVisible());
        EXPECT_EQ (p.undoUninstall.getButtonText(), "Undo");
        EXPECT_EQ (p.undoUninstall.getTitle(), "Undo uninstall");
        EXPECT_EQ (p.undoUninstall.getX(), p.messageLine.getRight() + 8) << "on the line, after its text";
        EXPECT_EQ (p.undoUninstall.getBounds().getCentreY(), p.messageLine.getBounds().getCentreY());
        EXPECT_LE (p.undoUninstall.getRight(), screen->getWidth() - 20);
        click (p.undoUninstall);
        EXPECT_EQ (calls, (std::vector<std::string>{"undoUninstall"}));

        // A message long enough to wrap leaves room for it.
        model.message = std::string (400, 'x');
        EXPECT_LE (p.undoUninstall.getRight(), screen->getWidth() - 20);

        model.undoAvailable = false;
        EXPECT_FALSE (p.undoUninstall.isVisible());
        // The flag is switched on again before the message is emptied, so the button can be hidden
        // here only by the missing line.
        model.undoAvailable = true;
        model.message = "";
        EXPECT_FALSE (p.undoUninstall.isVisible()) << "no line, nothing to undo beside";
    }

} // namespace
} // namespace tsh
