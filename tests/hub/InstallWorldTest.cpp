// Installation and the Hub's own update end to end: downloads through the controller, the demo
// world's stand-in pkgutil, spctl and opener, and its release page. Runs inside the world.
#include "WorldFixture.h"
#include "delivery/InstallerCheck.h"
#include "library/UpdateAll.h"
#include "support/BundleFixture.h"
#include "ui/library/LibraryScreen.h"
#include "ui/sheets/FileSheet.h"
#include "ui/sheets/SaveDestinationSheet.h"
#include "ui/sheets/WindowAlert.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include <unistd.h>

namespace tsh
{
namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    using test::pumpUntil;

    // Reads the whole file as raw bytes, NULs included. A file that cannot be opened gives an
    // empty string and no error, so a caller that needs the file to exist must check that itself.
    std::string contents (const fs::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return {std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>()};
    }

    /** This process and every process it started (the web helper and WebKit's processes). */
    std::vector<int> selfAndDescendants()
    {
        // The list is also the queue of the walk: it grows while the loop reads it, and the loop
        // ends when no process adds another. If 100 started 101 and 101 started 102, it goes
        // {100}, {100, 101}, {100, 101, 102}. An index is used because push_back may move the
        // elements and leave an iterator dangling.
        std::vector<int> family{::getpid()};
        for (size_t i = 0; i < family.size(); ++i)
            for (auto& task : fs::directory_iterator (fs::path ("/proc") / std::to_string (family[i]) / "task"))
            {
                // Linux lists children by the thread that started them, so every task of the
                // process is read; the main thread's list alone would miss a helper started from
                // another thread.
                std::istringstream children (contents (task.path() / "children"));
                for (int child; children >> child;)
                    family.push_back (child);
            }
        return family;
    }

    std::vector<std::string> opened()
    {
        return test::WorldControl::opened();
    }
    std::vector<std::string> openedOnceLogged (size_t count)
    {
        return test::WorldControl::openedOnceLogged (count);
    }
    void setOpenerFails (bool fails)
    {
        test::WorldControl::setOpenerFails (fails);
    }

    // Each test begins with a running Hub that is signed out and an opener that succeeds. Tests
    // that need granted products sign in themselves, and those that need installed products launch
    // a second time through launchWithTwoUpdates.
    struct InstallsInWorld : test::HubInWorld
    {
        void SetUp() override
        {
            HubInWorld::SetUp();
            // One test makes the opener fail and does not turn that off again, so it is reset
            // here, before the launch, to keep it from reaching another test.
            setOpenerFails (false);
            launch();
        }

        /** Where the tests install bundles: a system root and a home of their own. */
        test::TempFolder installs;

        /** Launches again on install roots that hold Kelp Hall 2.0.5 and Lanternverb 1.0.0, both older than granted. */
        void launchWithTwoUpdates()
        {
            // The bundles must be in place before the launch below, whose environment names their
            // root. The packages fetched later are 2.1.0 and 1.1.0, so 2.0.5 and 1.0.0 both count
            // as updates.
            test::makeBundle (installs / "home/Library/Audio/Plug-Ins/VST3/Kelp Hall.vst3",
                              {{{"CFBundleIdentifier", "audio.tindle.kelphall"}, {"CFBundleShortVersionString", "2.0.5"}}});
            test::makeBundle (installs / "home/Library/Audio/Plug-Ins/VST3/Lanternverb.vst3",
                              {{{"CFBundleIdentifier", "audio.tindle.lanternverb"}, {"CFBundleShortVersionString", "1.0.0"}}});
            // The Hub from SetUp is destroyed and the messages still queued are run before the
            // next one starts, so that two Hubs never overlap and nothing left from the first acts
            // on the second.
            hub.reset();
            test::pumpPending();
            auto env = environment();
            env.installRoots = {installs / "system", installs / "home"};
            launch (std::move (env));
        }

        // Asked for afresh at each use and not kept, because launchWithTwoUpdates replaces the Hub
        // and its screen.
        LibraryScreen::Parts screen() { return hub->screen()->parts(); }

        /** Presses "Update all" and chooses the download folder in the folder sheet, as a user does. */
        void updateAllInto (const fs::path& chosen)
        {
            // The button's tooltip gives the reason while it is disabled, so it is printed on
            // failure. An ASSERT here leaves only this helper, which is why callers wrap it in
            // ASSERT_NO_FATAL_FAILURE to stop the test as well.
            ASSERT_TRUE (pumpUntil ([&] { return screen().updateAll.isEnabled(); })) << screen().updateAll.getTooltip();
            screen().updateAll.triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return hub->folderSheet() != nullptr; }, 20s));
            hub->folderSheet()->browser().setRoot (juce::File (juce::String (chosen.string())));
            hub->folderSheet()->confirm();
        }
    };

    TEST_F (InstallsInWorld, ASignedPackageFromARowIsHandedToTheInstaller)
    {
        signInAsDemo();
        // The second argument asks for the install to follow the download. With false, as in other
        // tests here, the file is only saved, or verified if it is an effect.
        hub->fetch (installerOf ("kelphall"), true);
        saveAs ("KELP HALL.PKG"); // an extension in capitals is still a package
        ASSERT_TRUE (said (InstallerMessages::handedOff)) << model().message.get();
        EXPECT_EQ (openedOnceLogged (1), std::vector<std::string>{(downloads / "KELP HALL.PKG").string()});
        EXPECT_TRUE (hub->alertsShown().empty());
    }

    TEST_F (InstallsInWorld, PackagesThatFailEitherCheckAreNeverOpened)
    {
        signInAsDemo();
        struct Case
        {
            const char* how;
            std::string alert;
        };
        // Two kinds of refusal are told apart: a package whose signer or chain is not the expected
        // one, and one whose signature cannot be verified at all. The alert is expected as its
        // title, a colon and the message.
        const Case cases[] = {
            {"signer", std::string ("Installer unavailable: ") + InstallerMessages::wrongSigner},
            {"chain", std::string ("Installer unavailable: ") + InstallerMessages::wrongSigner},
            {"unsigned", std::string ("Installer unavailable: ") + InstallerMessages::cannotVerify},
            {"byte", std::string ("Installer unavailable: ") + InstallerMessages::cannotVerify},
        };
        for (const auto& [how, expected] : cases)
        {
            // Faults are cleared first in each round, so that one kind of tampering is in force at
            // a time and the alert can be put down to it.
            world.clearFaults();
            world.fault ({{"kind", "tamper"}, {"how", how}});
            hub->fetch (installerOf ("kelphall"), true);
            // Each case saves under its own name, such as signer.pkg, so no round meets the file
            // that an earlier one left in the downloads folder.
            auto name = std::string (how) + ".pkg";
            saveAs (name);
            EXPECT_EQ (alert(), expected) << how;
            EXPECT_EQ (model().message.get(), "") << how;
            // The log is read after the alert has come, when the check has already ended in a
            // refusal; read earlier, an empty log would prove nothing.
            EXPECT_TRUE (opened().empty()) << how;
        }
    }

    TEST_F (InstallsInWorld, AnOpenerThatFailsAfterItStartedChangesNothing)
    {
        signInAsDemo();
        setOpenerFails (true);
        hub->fetch (installerOf ("kelphall"), true);
        saveAs ("Kelp Hall.pkg");
        // The hand-off was taken once the opener started; how it ends is the desktop's.
        ASSERT_TRUE (said (InstallerMessages::handedOff)) << model().message.get();
        ASSERT_EQ (openedOnceLogged (1).size(), 1u) << "the opener ran and failed";
        // The opener has run by now, so anything its failure had queued is delivered here, before
        // the test claims that no alert came and the message stayed.
        test::pumpPending();
        EXPECT_TRUE (hub->alertsShown().empty());
        EXPECT_EQ (model().message.get(), InstallerMessages::handedOff);
    }

    // Takes one effect through three downloads: verified only, verified and installed, then
    // altered on the way. The opener's log runs on through all three, so its count goes 0, 1 and
    // stays 1.
    TEST_F (InstallsInWorld, AVerifiedEffectIsProvedThenInstalledOrOnlyVerified)
    {
        signInAsDemo();
        auto swellforge = grantOf ("tindle-swellforge");

        hub->fetch (swellforge, false);
        saveAs ("Swellforge-1.3.0.zip");
        ASSERT_TRUE (said ("Verified Swellforge-1.3.0.zip")) << model().message.get();
        EXPECT_TRUE (opened().empty());

        hub->fetch (swellforge, true);
        saveAs ("Swellforge again.zip");
        ASSERT_TRUE (said (InstallerMessages::handedOff)) << model().message.get();
        ASSERT_EQ (openedOnceLogged (1).size(), 1u);
        // The file saved was "Swellforge again.zip", yet the path opened ends in a .pkg name: the
        // installer is handed the package and not the archive.
        EXPECT_TRUE (opened()[0].ends_with ("/Swellforge-1.3.0.pkg")) << opened()[0];

        world.fault ({{"kind", "tamper"}, {"how", "byte"}});
        hub->fetch (swellforge, true);
        saveAs ("Tampered.zip");
        EXPECT_EQ (alert(), std::string ("Download verification failed: ") + EffectDownload::mismatchMessage);
        EXPECT_EQ (opened().size(), 1u) << "nothing more was opened";
        EXPECT_TRUE (fs::exists (downloads / "Tampered.zip")) << "the download stays where it was saved";
    }

    /** Points TMPDIR at a folder of its own while it lives, so that what is left in it can be seen. */
    struct OwnTemporaryFolder
    {
        test::TempFolder folder;
        // Empty when TMPDIR was not set, which differs from set to an empty text; the destructor
        // needs this to choose between restoring and unsetting.
        std::optional<std::string> previous;

        OwnTemporaryFolder()
        {
            // The value is copied before setenv is called, since the pointer from getenv may no
            // longer hold once the variable changes.
            if (const char* tmp = std::getenv ("TMPDIR"))
                previous = tmp;
            // The folder member is already built when this body runs, so it was itself made under
            // the old TMPDIR. The final 1 lets setenv replace a value that exists.
            setenv ("TMPDIR", folder.path().c_str(), 1);
        }
        // Runs before the folder member is deleted, so TMPDIR does not name a folder that is gone.
        ~OwnTemporaryFolder()
        {
            if (previous)
                setenv ("TMPDIR", previous->c_str(), 1);
            else
                unsetenv ("TMPDIR");
        }
        // A copy would put TMPDIR back a second time, when the first one ended and again at its
        // own end, so copying is ruled out.
        OwnTemporaryFolder (const OwnTemporaryFolder&) = delete;
        OwnTemporaryFolder& operator= (const OwnTemporaryFolder&) = delete;
    };

    TEST_F (InstallsInWorld, AVerifyOnlyEffectDownloadLeavesNoTemporaryFolder)
    {
        signInAsDemo();
        auto swellforge = grantOf ("tindle-swellforge");
        // Put in place after the launch and the sign-in but before the first fetch, so that what
        // appears in it comes from the downloads.
        OwnTemporaryFolder temporary;

        hub->fetch (swellforge, false);
        saveAs ("Swellforge-1.3.0.zip");
        ASSERT_TRUE (said ("Verified Swellforge-1.3.0.zip")) << model().message.get();
        // Compared with an empty list instead of asking whether it is empty, so that a failure
        // prints the names of what was left behind.
        EXPECT_EQ (temporary.folder.entries(), std::vector<std::string>{}) << "after a verification that passed";

        world.fault ({{"kind", "tamper"}, {"how", "byte"}});
        hub->fetch (swellforge, false);
        saveAs ("Tampered.zip");
        EXPECT_EQ (alert(), std::string ("Download verification failed: ") + EffectDownload::mismatchMessage);
        EXPECT_EQ (temporary.folder.entries(), std::vector<std::string>{}) << "after a verification that failed";
        EXPECT_TRUE (opened().empty());
    }

    TEST_F (InstallsInWorld, AFileThatIsNotAPackageIsRevealedNotOpened)
    {
        signInAsDemo();
        // The install is asked for here too, so it is the kind of file, and not the argument, that
        // decides against handing it to the installer.
        hub->fetch (grantOf ("kelphall", "presets"), true);
        saveAs ("Presets.zip");
        ASSERT_TRUE (pumpUntil ([] { return ! opened().empty(); }));
        EXPECT_EQ (opened(), std::vector<std::string>{downloads.path().string()}) << "the folder that holds it";
        EXPECT_TRUE (fs::exists (downloads / "Presets.zip"));
    }

    TEST_F (InstallsInWorld, ALocalPackageIsCheckedAndOnlyAGoodOneIsOpened)
    {
        signInAsDemo();
        // Fetched without the install, which leaves a good package on disk while the opener's log
        // is still empty.
        hub->fetch (installerOf ("kelphall"), false);
        saveAs ("Local.pkg");
        ASSERT_TRUE (said ("Saved Local.pkg"));
        std::ofstream (downloads / "Broken.pkg") << "not a package";

        hub->install (downloads / "Broken.pkg");
        EXPECT_EQ (alert(), std::string ("Installer unavailable: ") + InstallerMessages::cannotVerify);
        hub->install (downloads / "Local.pkg");
        ASSERT_TRUE (said (InstallerMessages::handedOff));
        // The log holds this one path, which also shows that Broken.pkg, tried just before, was
        // never opened.
        EXPECT_EQ (openedOnceLogged (1), std::vector<std::string>{(downloads / "Local.pkg").string()});

        model().message = "";
        hub->install (downloads / "Notes.txt"); // not a package: nothing at all
        // The expected result is that nothing happens, so there is no event to wait for; a fixed
        // time gives a wrong message the chance to appear. The message was cleared above because
        // the last hand-off had left its text there.
        test::pumpFor (300ms);
        EXPECT_EQ (model().message.get(), "");
    }

    TEST_F (InstallsInWorld, TheReleasePageOffersTheNewestHubAndTheUpdateIsInstalled)
    {
        // The world lists 1.4.2, 1.10.0 and 1.9.9; this build is older than all of them.
        ASSERT_TRUE (pumpUntil ([&] { return model().hubRelease.get().has_value(); }));
        // Versions compare number by number: in the second place 10 is above 9, so 1.10.0 is newer
        // than 1.9.9. Compared as text, 1.9.9 would win.
        EXPECT_EQ (model().hubRelease.get()->version, "1.10.0");

        // This test never signs in: the Hub's own update needs no account.
        hub->updateHub();
        hub->updateHub(); // pressed twice quickly: one download
        EXPECT_EQ (hub->runningTransfers().size(), 1u);
        saveAs ("Hub.pkg");
        ASSERT_TRUE (said (InstallerMessages::handedOff)) << model().message.get();
        EXPECT_EQ (openedOnceLogged (1), std::vector<std::string>{(downloads / "Hub.pkg").string()});
        // The double press is checked from the world's side as well: one request for the release
        // reached it.
        EXPECT_EQ (world.requests ("release").size(), 1u);
    }

    TEST_F (InstallsInWorld, ChecksTellTheUserOnlyWhenAskedAndFailuresKeepTheKnownRelease)
    {
        ASSERT_TRUE (pumpUntil ([&] { return model().hubRelease.get().has_value(); }));
        const auto known = model().hubRelease.get();

        // A 304 counts as a failed check just as a 500 does: neither brings a list of releases to
        // judge, so the release already known has to stay.
        for (auto fault : {nlohmann::json{{"kind", "status"}, {"code", 500}, {"route", "release-page"}},
                           nlohmann::json{{"kind", "status"}, {"code", 304}, {"route", "release-page"}}})
        {
            world.clearFaults();
            world.fault (fault);
            model().message = "";
            // True marks a check the user asked for, which must report its failure; the false
            // further down is the quiet kind.
            hub->checkHubRelease (true);
            EXPECT_TRUE (said ("Could not check for a Hub update. Please try again.")) << fault.dump();
            EXPECT_EQ (model().hubRelease.get(), known) << fault.dump();
        }

        world.clearFaults();
        world.call ("PUT", "/hub-releases", nlohmann::json{{"versions", {"0.9.0"}}});
        // Unlike a failed check, one that succeeds may withdraw the offer: the only release listed
        // is now 0.9.0, older than this build, so the known release is dropped.
        hub->checkHubRelease (false);
        ASSERT_TRUE (pumpUntil ([&] { return ! model().hubRelease.get().has_value(); })) << "an older release is no update";
        model().message = "";
        hub->updateHub(); // with none known it checks, and says so
        EXPECT_TRUE (said ("Tindle Sounds Hub " + resources.shortVersion() + " is up to date.")) << model().message.get();
    }

    // Update all ---------------------------------------------------------------------------

    TEST_F (InstallsInWorld, UpdateAllAsksForOneFolderThenHandsEachUpdateOffInTurn)
    {
        launchWithTwoUpdates();
        EXPECT_FALSE (screen().updateAll.isEnabled());
        EXPECT_EQ (screen().updateAll.getTooltip(), UpdateAllTexts::signedOut);
        signInAsDemo();
        // Both updates must be known before the button is pressed, or the run could begin with
        // only one of them.
        ASSERT_EQ (updateAllState (model(), model().hostArchitecture()).grants.size(), 2u);

        std::vector<std::string> messages;
        // The model holds only the latest message, so each one is collected as it comes to show
        // their order. The list is declared before the observation and so outlives it, and the
        // callback never writes to a list that is gone.
        auto observation = model().message.observe ([&] (const std::string& text) { messages.push_back (text); });
        bool sawSaveSheet = false;
        ASSERT_NO_FATAL_FAILURE (updateAllInto (downloads.path()));

        const std::vector<std::string> handedOver{(downloads / "Kelp-Hall-2.1.0-Intel.pkg").string(),
                                                  (downloads / "Lanternverb-1.1.0-Universal.pkg").string()};
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                // Looked at on each pass and then kept, because a save sheet that opened and
                // closed again during the wait would not show at the end.
                sawSaveSheet = sawSaveSheet || hub->saveSheet() != nullptr;
                return opened().size() >= 2;
            },
            60s))
            << opened().size();
        auto handed = opened();
        // Which update goes first is not part of the promise, so the log is sorted to match the
        // expected list, which is already in order.
        std::sort (handed.begin(), handed.end());
        EXPECT_EQ (handed, handedOver);
        EXPECT_FALSE (sawSaveSheet) << "one folder question, no save sheet";
        ASSERT_TRUE (said (InstallerMessages::handedOff));

        // Each package was checked and opened before the next one's check began.
        std::vector<std::string> handOffs;
        // Other messages are left out. If the two hand-offs overlapped, the list could read
        // checking, checking, handed off, handed off, while taking turns gives strict pairs.
        for (const auto& text : messages)
            if (text == InstallerMessages::checking || text == InstallerMessages::handedOff)
                handOffs.push_back (text);
        EXPECT_EQ (handOffs, (std::vector<std::string>{InstallerMessages::checking, InstallerMessages::handedOff,
                                                       InstallerMessages::checking, InstallerMessages::handedOff}));
        EXPECT_TRUE (hub->alertsShown().empty());
        EXPECT_EQ (hub->folderSheet(), nullptr);
    }

    TEST_F (InstallsInWorld, CancellingTheFolderQuestionOfUpdateAllFetchesNothing)
    {
        launchWithTwoUpdates();
        signInAsDemo();
        model().message = "";
        screen().updateAll.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return hub->folderSheet() != nullptr; }, 20s));
        hub->folderSheet()->dismiss();
        // A download wrongly started by the dismissal gets its chance to show before the test
        // looks for transfers, status and messages.
        test::pumpPending();
        EXPECT_TRUE (hub->runningTransfers().empty());
        EXPECT_TRUE (model().downloadStatus->empty());
        EXPECT_EQ (model().message.get(), "");

        // Asked again on the next press.
        screen().updateAll.triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return hub->folderSheet() != nullptr; }, 20s));
        hub->folderSheet()->dismiss();
    }

    TEST_F (InstallsInWorld, UpdateAllSkipsAFileAlreadyInTheFolderAndSaysSo)
    {
        launchWithTwoUpdates();
        signInAsDemo();
        // The name has to be exactly the one Update all gives this package, since the clash of
        // names is what makes it skip.
        const auto mine = downloads / "Lanternverb-1.1.0-Universal.pkg";
        std::ofstream (mine) << "the user's own file";
        std::vector<std::string> messages;
        auto observation = model().message.observe ([&] (const std::string& text) { messages.push_back (text); });

        ASSERT_NO_FATAL_FAILURE (updateAllInto (downloads.path()));

        const auto skipped =
            "Skipped Lanternverb-1.1.0-Universal.pkg: a file of that name is already in " + downloads.path().string() + ".";
        // Searched for among all messages so far, because the other update goes on and its
        // messages may already have replaced this one.
        ASSERT_TRUE (pumpUntil ([&] { return std::find (messages.begin(), messages.end(), skipped) != messages.end(); }))
            << model().message.get();
        EXPECT_EQ (openedOnceLogged (1), std::vector<std::string>{(downloads / "Kelp-Hall-2.1.0-Intel.pkg").string()});
        EXPECT_TRUE (said (InstallerMessages::handedOff));
        // The user's file must keep its own bytes: skipping means neither overwriting it nor
        // handing it to the installer.
        EXPECT_EQ (contents (mine), "the user's own file");
        EXPECT_FALSE (model().downloadStatus->contains ("lanternverb"));
        EXPECT_EQ (opened().size(), 1u);
    }

    // Undo an uninstall ----------------------------------------------------------------------

    TEST_F (InstallsInWorld, UndoBringsAnUninstalledProductBackAndItsRowShowsItInstalled)
    {
        // No sign-in follows: uninstalling and undoing it work on the installed bundles alone.
        launchWithTwoUpdates();
        auto& library = model();
        ASSERT_EQ (library.installed->at ("kelphall"), "2.0.5");
        EXPECT_FALSE (screen().undoUninstall.isVisible());

        hub->screen()->parts().table.row ("kelphall")->uninstallButton().triggerClick();
        ASSERT_TRUE (said ("Kelp Hall was moved to the Trash. Restart any host that already loaded it."));
        ASSERT_FALSE (library.installed->contains ("kelphall"));
        ASSERT_TRUE (pumpUntil ([&] { return screen().undoUninstall.isShowing(); }));
        EXPECT_TRUE (screen().undoUninstall.isEnabled());

        screen().undoUninstall.triggerClick();
        ASSERT_TRUE (said ("Kelp Hall was put back from the Trash."));
        // A file deep inside the bundle is checked, since the outer folder alone could exist with
        // nothing in it.
        EXPECT_TRUE (fs::exists (installs / "home/Library/Audio/Plug-Ins/VST3/Kelp Hall.vst3/Contents/Info.plist"));
        EXPECT_EQ (library.installed->at ("kelphall"), "2.0.5");
        EXPECT_FALSE (screen().undoUninstall.isVisible());
        // The row is looked up again, not kept from before the uninstall, since the table may have
        // rebuilt its rows while the product was gone.
        auto* row = hub->screen()->parts().table.row ("kelphall");
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->installedCell().text(), "2.0.5");
        EXPECT_TRUE (row->uninstallButton().isVisible());
    }

    // Secrets ----------------------------------------------------------------------------------

    TEST_F (InstallsInWorld, TheTypedPasswordAndCodeAreNowhereAfterSignInDownloadInstallAndSignOut)
    {
        const std::string password = "tindle-demo", code = "424242";
        // The world's demo packages carry the format marker "tindle-demo-package", which begins
        // with the demo accounts' password: that is the site's text, not the user's.
        auto holdsPassword = [&] (const std::string& bytes)
        {
            // Each find is judged by the 8 characters after it: "tindle-demo-package" is passed
            // over, while "tindle-demo" followed by anything else, or by the end of the bytes, is
            // a hit. The search goes on one character later, so a marker early in a file does not
            // hide a real password after it.
            for (auto at = bytes.find (password); at != std::string::npos; at = bytes.find (password, at + 1))
                if (bytes.compare (at + password.size(), 8, "-package") != 0)
                    return true;
            return false;
        };
        auto expectNoSecret = [&] (const std::string& bytes, const std::string& where)
        {
            EXPECT_FALSE (holdsPassword (bytes)) << "the password in " << where;
            EXPECT_EQ (bytes.find (code), std::string::npos) << "the code in " << where;
        };

        launch();
        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        // This account is asked for a code after its password, so both secrets pass through the
        // sheet.
        sendDetails ("twofactor", password);
        ASSERT_TRUE (inMode ("code")) << status();
        panel()->code.setText (code);
        panel()->send();
        ASSERT_TRUE (signedIn()) << status();

        // Every process's command line and environment, while the session is open.
        const auto family = selfAndDescendants();
        // This process is always in the list, so a second entry shows that the walk found a child;
        // without it the checks below could pass having looked at this process alone.
        EXPECT_GE (family.size(), 2u) << "the web helper runs";
        // Both files separate their entries with NUL bytes; the search covers the full length read
        // and does not stop at the first of them.
        for (const auto pid : family)
            for (const auto* part : {"cmdline", "environ"})
                expectNoSecret (contents (fs::path ("/proc") / std::to_string (pid) / part), std::to_string (pid) + "/" + part);

        hub->fetch (installerOf ("kelphall"), true);
        saveAs ("Kelp Hall.pkg");
        ASSERT_TRUE (said (InstallerMessages::handedOff)) << model().message.get();
        ASSERT_EQ (openedOnceLogged (1).size(), 1u) << "the opener is done with what it was handed";
        // The order matters: the session ends first, then the Hub, then the engine, and only then
        // are the files read, so that what is written during sign-out and shutdown is searched
        // too.
        hub->signOut();
        ASSERT_TRUE (pumpUntil ([&] { return ! model().session.get().has_value(); }, 30s));
        hub.reset(); // the helper ends and writes out its store
        test::pumpPending();
        engine.reset();

        // Every file the program and its helper wrote: settings, web data, the download, and
        // what the opener was handed.
        size_t files = 0;
        for (const auto* root : {&folder, &downloads})
            for (auto& entry : fs::recursive_directory_iterator (root->path()))
                if (entry.is_regular_file())
                {
                    ++files;
                    expectNoSecret (contents (entry.path()), entry.path().string());
                }
        // TINDLE_WORLD_DIR must be set, as it is inside the world, since a path cannot be made
        // from a null pointer.
        expectNoSecret (contents (fs::path (std::getenv ("TINDLE_WORLD_DIR")) / "opened.log"), "the opener's log");
        // Guards against a pass that means nothing: if the folders were empty, no secret could be
        // found in them.
        EXPECT_GT (files, 3u);
    }
} // namespace
} // namespace tsh
