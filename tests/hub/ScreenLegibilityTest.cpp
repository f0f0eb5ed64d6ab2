// Every screen the program can show, measured as a person reads it: each visible text against
// the pixels rendered behind it, at least 4.5:1 (WCAG AA). Each screen is also written to the
// build tree's snapshot folder.
#include "account/AccountSheet.h"
#include "buddy/HubBuddyView.h"
#include "site/AccountForm.h"
#include "site/WebSessionRules.h"
#include "support/TempFolder.h"
#include "support/app/DownloadEntries.h"
#include "support/app/Legibility.h"
#include "support/app/ScreenDensity.h"
#include "support/app/ScreenFixture.h"
#include "support/app/WindowActivation.h"
#include "ui/sheets/SaveDestinationSheet.h"
#include "ui/sheets/WindowAlert.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    std::string lines (const std::vector<std::string>& problems)
    {
        std::string text;
        for (const auto& line : problems)
            text += "  " + line + "\n";
        return text;
    }

    /** Measures the window as it is now and writes its snapshot; every text must be legible. */
    void expectLegible (juce::Component& root, const std::string& name, std::vector<test::ScreenText> extra = {})
    {
        // Lets pending messages run first, so the snapshot and the measurement show the state the
        // test has just set.
        test::pumpPending();
        test::writeScreenSnapshot (root, name);
        const auto measured = test::measureTexts (root, std::move (extra));
        // Without this a root that yields no text would pass, as there would be nothing to find
        // illegible.
        EXPECT_FALSE (measured.empty()) << name;
        const auto problems = test::illegibleTexts (measured);
        EXPECT_TRUE (problems.empty()) << name << ":\n" << lines (problems);
    }

    bool shows (const std::vector<test::ScreenText>& texts, const std::string& text)
    {
        // Compares whole strings, so "Sign in" is not found within a longer text, and the menu bar
        // has to be asked for as the single text it yields.
        return std::any_of (texts.begin(), texts.end(), [&] (const auto& t) { return t.text == text; });
    }

    /** Every screen in both schemes at 1 x and at 2 x; the snapshots are named after the variant. */
    struct Screens : testing::TestWithParam<test::ScreenVariant>
    {
        // First: the screen of the test's own must exist before the window opens.
        test::ScreenDensity density{GetParam().scale};
        bool dark = GetParam().dark;
        test::ScreenFixture program{{.dark = dark}};
        MainWindow& window = program.openWindow();

        void SetUp() override
        {
            ASSERT_TRUE (density.problem (GetParam().scale).empty()) << density.problem (GetParam().scale);
            // As a person finds it: a window manager gives the new window the focus a moment after it
            // maps it, and JUCE closes a menu opened from a window that is not the active one.
            ASSERT_EQ (test::activate (window), "");
        }

        std::string variant() const { return GetParam().name(); }
    };

    TEST_P (Screens, LibrarySignedOutAndSignedIn)
    {
        program.useCatalogue();
        program.installSome();
        expectLegible (window, "screen-library-signed-out-" + variant());

        program.signInWithUpdate();
        program.refreshing = true;
        expectLegible (window, "screen-library-signed-in-" + variant());

        // The built-in catalogue, as a first launch shows it.
        program.model.session = std::nullopt;
        program.model.products = LibraryState::catalogue (*program.fixture.resources->read ("catalogue", "json")).value();
        program.model.message = "";
        expectLegible (window, "screen-library-catalogue-" + variant());
    }

    TEST_P (Screens, TheDownloadListWithAnEntryInEachState)
    {
        program.useCatalogue();
        program.signInWithUpdate();
        program.model.downloads = test::downloadEntriesOfEveryKind();
        auto& screen = *program.screen;
        screen.parts().downloadsButton.triggerClick();
        ASSERT_TRUE (test::pumpUntil ([&] { return screen.parts().downloadList.isVisible(); }));
        const auto texts = test::visibleTexts (window);
        for (const auto* text : {"Downloads", "Cancel all", "Waiting for other downloads", "Downloading", "Interrupted",
                                 "Handed to the installer", "Resume", "Show in Files"})
            EXPECT_TRUE (shows (texts, text)) << text;
        expectLegible (window, "screen-download-list-" + variant());

        program.model.downloads = std::vector<DownloadEntry>{};
        expectLegible (window, "screen-download-list-empty-" + variant());
    }

    TEST_P (Screens, TheSheetInEveryModeWithEachOfItsTexts)
    {
        namespace M = AccountMode;
        namespace A = AccountMessages;
        namespace S = SessionMessages;
        struct Case
        {
            bool registration;
            const char* mode;
            const char* status;
        };
        const std::vector<Case> cases{
            {false, M::empty, S::connecting},
            {false, M::login, A::enterDetails},
            {false, M::login, A::checkDetails},
            {false, M::login, A::incomplete},
            {false, M::waiting, A::verifying},
            {false, M::code, A::enterCode},
            {false, M::error, A::failed},
            {false, M::error, A::enrol},
            {false, M::error, S::interrupted},
            {false, M::error, S::cannotConnect},
            {false, M::error, S::pageUnfinished},
            {false, M::error, S::reconnect},
            {false, M::error, S::serviceUnavailable},
            {true, M::empty, S::connecting},
            {true, M::registration, A::registrationLink},
            {true, M::waiting, A::verifying},
            {true, M::done, A::checkEmail},
            {true, M::error, A::failed},
        };

        for (size_t i = 0; i < cases.size(); ++i)
        {
            const auto& c = cases[i];
            SCOPED_TRACE (std::string (c.registration ? "registration, " : "sign-in, ") + "mode \"" + c.mode + "\": " + c.status);
            AccountSheet sheet (std::make_unique<AccountPanel> (c.registration), window);
            sheet.begin();
            sheet.panel().update (c.mode, c.status);
            if (i == 1)
                sheet.panel().email.setText ("demo@example.com"); // typed text as well as placeholders
            expectLegible (window, "screen-sheet-" + std::string (c.registration ? "registration-" : "sign-in-") +
                                       (*c.mode ? c.mode : "empty") + "-" + std::to_string (i) + "-" + variant());
            sheet.end();
        }
    }

    TEST_P (Screens, AnAlert)
    {
        WindowAlert alert ("Installation refused", "This package is not signed by Tindle, so it was not opened.", window,
                           program.theme->palette());
        alert.begin();
        expectLegible (window, "screen-alert-" + variant());
        alert.end();
    }

    /** A folder with rows for a file browser: two packages of different sizes, another file and a folder. */
    struct FolderWithFiles
    {
        test::TempFolder folder;
        juce::File packageFile = juce::File (juce::String (folder.path().string())).getChildFile ("Kelp Hall 2.0.pkg");

        FolderWithFiles()
        {
            folder.write ("Earlier download.pkg", "x");
            folder.write ("Kelp Hall 2.0.pkg", std::string (48 * 1024, 'k'));
            folder.write ("Read me.txt", "notes");
            std::filesystem::create_directory (folder.path() / "Older downloads");
        }
    };

    juce::FileListComponent& fileListOf (juce::FileBrowserComponent& browser)
    {
        auto* list = dynamic_cast<juce::FileListComponent*> (browser.getDisplayComponent());
        EXPECT_NE (list, nullptr);
        return *list;
    }

    /** The browser lists its folder on a thread of its own, then lays its rows out on a later turn: until then there is nothing
     * to read. */
    bool waitForRows (juce::FileListComponent& list, int rows)
    {
        return test::pumpUntil (
            [&]
            {
                const auto* laidOut = list.getViewport()->getViewedComponent();
                return ! list.directoryContentsList.isStillLoading() && list.directoryContentsList.getNumFiles() == rows &&
                       laidOut->getHeight() == rows * list.getRowHeight();
            });
    }

    /** The texts measured on screen include each of these: the rows were read, not skipped. */
    void expectShown (juce::Component& root, const std::vector<juce::String>& wanted)
    {
        const auto texts = test::visibleTexts (root);
        for (const auto& text : wanted)
            EXPECT_TRUE (shows (texts, text.toStdString())) << "not measured: " << text;
    }

    juce::String sizeOf (const juce::File& file)
    {
        return juce::File::descriptionOfSizeInBytes (file.getSize());
    }

    juce::String dateOf (const juce::File& file)
    {
        return file.getLastModificationTime().formatted ("%d %b '%y %H:%M");
    }

    TEST_P (Screens, TheSaveSheetOfADownloadWithItsFilesSizesAndDates)
    {
        FolderWithFiles files;
        std::optional<std::filesystem::path> answer;
        SaveDestinationSheet sheet (window, files.folder.path(), "Kelp-Hall-2.1.0-Intel.pkg",
                                    [&] (auto chosen) { answer = chosen; });
        sheet.begin();
        auto& list = fileListOf (sheet.browser());
        ASSERT_TRUE (waitForRows (list, 4));
        expectShown (window, {"Older downloads", "Kelp Hall 2.0.pkg", sizeOf (files.packageFile), dateOf (files.packageFile)});
        expectLegible (window, "screen-save-sheet-" + variant());

        // A selected row: its name, size and date on the highlight.
        list.setSelectedFile (files.packageFile);
        ASSERT_EQ (list.getNumSelectedFiles(), 1);
        expectLegible (window, "screen-save-sheet-selected-" + variant());
        sheet.dismiss();
        EXPECT_FALSE (answer.has_value());
    }

    TEST_P (Screens, TheSaveSheetWithItsPlaces)
    {
        FolderWithFiles files;
        const std::vector<Place> places{{"Home", files.folder.path()},
                                        {"Downloads", files.folder.path() / "Older downloads"},
                                        {"Desktop", files.folder.path()}};
        SaveDestinationSheet sheet (
            window, files.folder.path(), "Kelp-Hall-2.1.0-Intel.pkg", [] (auto) {}, places);
        sheet.begin();
        ASSERT_TRUE (waitForRows (fileListOf (sheet.browser()), 4));
        expectShown (window, {"Home", "Downloads", "Desktop", "Kelp Hall 2.0.pkg"});
        expectLegible (window, "screen-save-sheet-places-" + variant());
        sheet.dismiss();
    }

    TEST_P (Screens, TheInstallPackagePanel)
    {
        // The program's own open panel, as juce::FileChooser shows it where the desktop has none.
        FolderWithFiles files;
        juce::WildcardFileFilter packages ("*.pkg", "*", "Packages (*.pkg)");
        juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                            juce::File (juce::String (files.folder.path().string())), &packages, nullptr);
        juce::FileChooserDialogBox panel ("Install package", {}, browser, false,
                                          browser.findColour (juce::AlertWindow::backgroundColourId));
        panel.setBounds (0, 0, 640, 480);
        panel.setVisible (true);
        auto& list = fileListOf (browser);
        ASSERT_TRUE (waitForRows (list, 3)) << "the folder and the two packages";
        expectShown (panel, {"Older downloads", "Earlier download.pkg", sizeOf (files.packageFile), dateOf (files.packageFile)});
        expectLegible (panel, "screen-install-package-" + variant());

        list.setSelectedFile (files.packageFile);
        ASSERT_EQ (list.getNumSelectedFiles(), 1);
        expectLegible (panel, "screen-install-package-selected-" + variant());
    }

    TEST_P (Screens, UndoOnTheMessageLineAndTheFolderSheetOfUpdateAll)
    {
        program.signInWithUpdate();
        program.model.message = "Kelp Hall was moved to the Trash. Restart any host that already loaded it.";
        program.model.undoAvailable = true;
        program.model.filter = LibraryFilter::installed; // rows that fit: none cut at the table's foot
        expectShown (window, {"Undo", "Update all"});
        expectLegible (window, "screen-library-undo-" + variant());

        FolderWithFiles files;
        FileSheet sheet (
            window, FileQuestion{.mode = FileQuestion::Mode::folder, .title = "Save updates in", .folder = files.folder.path()},
            [] (auto) {});
        sheet.begin();
        ASSERT_TRUE (waitForRows (fileListOf (sheet.browser()), 1)) << "folders only";
        expectShown (window, {"Save updates in", "Choose", "Older downloads"});
        expectLegible (window, "screen-folder-sheet-" + variant());
        sheet.dismiss();
    }

    TEST_P (Screens, TheLocalFilesMenu)
    {
        auto& localFiles = program.screen->parts().localFiles;
        // JUCE dismisses a menu at once while no window of the program has the keyboard focus,
        // which the window manager gives a moment after it made the window active.
        ASSERT_TRUE (test::pumpUntil (
            [&]
            { return juce::Process::isForegroundProcess() && window.getPeer() != nullptr && window.getPeer()->isFocused(); }));
        localFiles.triggerClick();
        ASSERT_TRUE (test::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (menu, nullptr);
        ASSERT_TRUE (menu->isOnDesktop());

        // The menu's items are JUCE's own; their text is drawn in the look's menu text colour.
        test::ScreenText items{"Install package\xe2\x80\xa6", menu->findColour (juce::PopupMenu::textColourId),
                               menu->getLocalBounds(), "menu items"};
        expectLegible (*menu, "screen-local-files-menu-" + variant(), {items});
        juce::PopupMenu::dismissAllActiveMenus();
        test::pumpPending();
    }

    TEST_P (Screens, KikosSettingsPopoverShownAndWithKikoHidden)
    {
        auto& bar = program.screen->parts().buddyBar;
        bar.button().triggerClick();
        ASSERT_TRUE (test::pumpUntil ([&] { return bar.panel() != nullptr && bar.panel()->isShowing(); }));
        expectLegible (window, "screen-kiko-settings-" + variant());

        program.model.buddy().enabled = false; // every other item is disabled, and still legible
        expectLegible (window, "screen-kiko-settings-hidden-" + variant());
        program.model.buddy().settings = false;
        ASSERT_TRUE (test::pumpUntil ([&] { return bar.panel() == nullptr; }));
    }

    TEST_P (Screens, TheGamesTabWithEachGame)
    {
        program.model.tab = LibraryTab::games;
        auto& games = program.model.games();
        auto panel = program.screen->parts().gamesPanel.parts();

        // A game under way in each: marks on the board, letters tried, a shot that scored.
        games.board = Board{Mark::x, Mark::empty, Mark::o, Mark::empty, Mark::x, Mark::empty, Mark::empty, Mark::o, Mark::empty};
        games.word = "CADENCE";
        games.guesses = Guesses{'A', 'E', 'Q', 'Z'};
        games.scored = 2;
        games.attempts = 5;
        games.shotMessage = "Miss. New position.";
        games.wind = -0.7;

        for (auto tab : Games::tabs)
        {
            games.tab = tab;
            const auto name = juce::String (std::string (rawValue (tab))).toLowerCase().replace (" ", "-").toStdString();
            expectLegible (window, "screen-games-" + name + "-" + variant());
        }
        EXPECT_TRUE (panel.basketball.isShowing());
    }

    TEST_P (Screens, KikosSpeechBubbles)
    {
        auto* layer = program.screen->parts().roamingLayer.stage();
        ASSERT_NE (layer, nullptr) << "Kiko is shown";
        auto* host = dynamic_cast<tn::ui::HubBuddyView*> (static_cast<juce::Component*> (layer->container().buddy()));
        ASSERT_TRUE (host != nullptr && host->stage() != nullptr);
        auto& stage = *host->stage();
        auto& kiko = stage.buddy;
        // Held in its pose: no tick ends it while the window is measured.
        stage.enabled = false;
        host->updateClock();

        using Pose = tn::ui::WindowBuddy::Pose;
        struct Case
        {
            const char* name;
            Pose pose;
            const char* words;
        };
        const Case cases[] = {
            {"got-me", {.performing = true, .caught = true, .sinceCue = 1000, .instrument = 3}, "Got me!"},
            {"ha", {.performing = true, .sinceCue = 2000, .instrument = 3}, "ha!"},
        };
        for (const auto& c : cases)
            for (const auto size : {100, 300})
            {
                SCOPED_TRACE (c.words + std::string (" at ") + std::to_string (size) + " %");
                // A free spot of the window, as Kiko finds one: nothing but the window's background around it.
                kiko.setSize (size * 36 / 100, size * 48 / 100);
                kiko.relocate (stage, {-1000, -1000});
                ASSERT_TRUE (kiko.isVisible() && ! kiko.isParked());
                kiko.setVisible (false);
                const auto behind = window.createComponentSnapshot (window.getLocalBounds(), false);
                kiko.setVisible (true);
                kiko.showPose (c.pose);

                // At 2 x the portrait is drawn again for the screen's scale before Kiko can speak.
                ASSERT_TRUE (test::pumpUntil ([&] { return kiko.speechBubble().has_value(); }));
                const auto bubble = kiko.speechBubble();
                EXPECT_EQ (bubble->text, c.words);
                EXPECT_EQ (bubble->fill, juce::Colour (0xffffda84)) << "the bubble keeps Kiko's callout colour";
                const auto area = window.getLocalArea (&kiko, bubble->area);
                expectLegible (window, "screen-kiko-" + std::string (c.name) + "-" + std::to_string (size) + "-" + variant(),
                               {{bubble->text.toStdString(), bubble->ink, area, "speech bubble"}});

                // The bubble stands out from what is behind it: crossing its edge from outside, up
                // to its fill, some pixel is at least 3 : 1 against the window's
                // pixel there (its outline on a light window, its fill on a dark one; the fill is
                // about 1.2 : 1 on a light window).
                const auto drawn = window.createComponentSnapshot (window.getLocalBounds(), false);
                auto isFill = [&] (juce::Colour p)
                {
                    return std::abs (p.getRed() - bubble->fill.getRed()) < 10 &&
                           std::abs (p.getGreen() - bubble->fill.getGreen()) < 10 &&
                           std::abs (p.getBlue() - bubble->fill.getBlue()) < 10;
                };
                auto edgeStandsOut = [&] (juce::Point<int> edge, juce::Point<int> inwards)
                {
                    bool standsOut = false;
                    for (int i = -2; i < 16; ++i)
                    {
                        const auto p = edge + inwards * i;
                        const auto pixel = drawn.getPixelAt (p.x, p.y);
                        standsOut = standsOut || test::contrastRatio (pixel, behind.getPixelAt (p.x, p.y)) >= 3.0;
                        if (isFill (pixel))
                            return standsOut;
                    }
                    return false; // never reached the fill
                };
                // Above and below the words, where no letter reaches the edge.
                for (const auto x :
                     {area.getCentreX() - area.getWidth() / 4, area.getCentreX(), area.getCentreX() + area.getWidth() / 4})
                {
                    EXPECT_TRUE (edgeStandsOut ({x, area.getY()}, {0, 1})) << "top, x " << x;
                    EXPECT_TRUE (edgeStandsOut ({x, area.getBottom() - 1}, {0, -1})) << "bottom, x " << x;
                }
            }
        kiko.showPose ({});
    }

    INSTANTIATE_TEST_SUITE_P (SchemesAndDensities, Screens,
                              testing::Values (test::ScreenVariant{false, 1}, test::ScreenVariant{true, 1},
                                               test::ScreenVariant{false, 2}, test::ScreenVariant{true, 2}),
                              [] (const auto& test)
                              { return juce::String (test.param.name()).replace ("-", "_").toStdString(); });

    // The check itself: it must catch what a person could not read.
    struct LegibilityCheck : testing::Test
    {
        test::ScreenFixture program;
        MainWindow& window = program.openWindow();
    };

    TEST_F (LegibilityCheck, FailsOnWhiteOnWhiteAndOnTheSheetsOldColours)
    {
        juce::Component card;
        card.setBounds (0, 0, 300, 120);
        card.setVisible (true);
        juce::Label whiteOnWhite ({}, "White on white");
        whiteOnWhite.setColour (juce::Label::textColourId, juce::Colours::white);
        whiteOnWhite.setBounds (10, 10, 200, 24);
        juce::Label onNearWhite ({}, "Sign in to Tindle");
        onNearWhite.setColour (juce::Label::textColourId, juce::Colours::white);
        onNearWhite.setBounds (10, 50, 200, 30);
        juce::Label readable ({}, "Readable");
        readable.setBounds (10, 90, 200, 24);
        for (auto* label : {&whiteOnWhite, &onNearWhite, &readable})
        {
            label->setFont (TextStyle::body());
            card.addAndMakeVisible (label);
        }

        struct Backdrop final : juce::Component
        {
            void paint (juce::Graphics& g) override
            {
                g.fillAll (juce::Colours::white);
                // The sheet's old fill behind its old white heading: about 1.04:1.
                g.setColour (juce::Colour (0xfffbfaf7));
                g.fillRect (0, 45, getWidth(), 40);
            }
        } backdrop;
        backdrop.setBounds (card.getLocalBounds());
        card.addAndMakeVisible (backdrop);
        backdrop.toBack();

        const auto measured = test::measureTexts (card);
        ASSERT_EQ (measured.size(), 3u);
        EXPECT_EQ (measured[0].pixels, 0) << "white glyphs on white change nothing";
        EXPECT_GT (measured[1].pixels, 0);
        EXPECT_LT (measured[1].contrast, 1.1);
        EXPECT_GT (measured[2].contrast, 12.0) << "dark text on white";

        const auto problems = test::illegibleTexts (measured);
        ASSERT_EQ (problems.size(), 2u) << lines (problems);
        EXPECT_NE (problems[0].find ("White on white"), std::string::npos);
        EXPECT_NE (problems[1].find ("Sign in to Tindle"), std::string::npos);
    }

    TEST_F (LegibilityCheck, SkipsHiddenDisabledAndCoveredTextsAndFindsTheRest)
    {
        const auto texts = test::visibleTexts (window);
        EXPECT_TRUE (shows (texts, "Sign in"));
        EXPECT_TRUE (shows (texts, "Refresh"));
        EXPECT_TRUE (shows (texts, "Tindle Sounds Hub Edit")) << "the menu bar";
        EXPECT_TRUE (shows (texts, "Find an app")) << "a placeholder";
        EXPECT_FALSE (shows (texts, "Sign out")) << "hidden";

        program.screen->parts().refreshButton.setEnabled (false);
        EXPECT_FALSE (shows (test::visibleTexts (window), "Refresh")) << "disabled";

        WindowAlert alert ("Title", "Text", window, program.theme->palette());
        alert.begin();
        const auto covered = test::visibleTexts (window);
        EXPECT_FALSE (shows (covered, "Sign in")) << "behind the alert, blocked";
        EXPECT_TRUE (shows (covered, "Text"));
        EXPECT_TRUE (shows (covered, "Tindle Sounds Hub Edit")) << "the menu bar stays usable, so it must stay readable";
        alert.end();
    }
} // namespace
} // namespace tsh
