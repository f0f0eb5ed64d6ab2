/*
 * Exercises uninstalling a product, moving its bundles to the desktop Trash, and undoing that
 * within a minute, all against real folders and a real Trash. One static temporary home serves the
 * whole process. Each fixture puts its install roots inside that home and hands the library state
 * a trash callback, a clock and a timer that the test controls. An uninstall flows from the state
 * through the callback to the Trash, and the recorded outcomes let the undo tests tamper with the
 * Trash before asking for the bundles back. Expectations are checked on disk as well as in the
 * state's message, its installed map and its undo flag. Because the Trash is shared, a test that
 * breaks it must repair it before it ends.
 */
#include "support/LibraryFixture.h"

#include "platform/files/Folders.h"
#include "platform/network/Url.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tsh
{
namespace
{
    using namespace test;
    using Paths = std::vector<std::filesystem::path>;

    /**
        The desktop Trash lives under the home folder, which GLib reads once per process: every test
        here shares one temporary home, set before main() runs, and the real one is never touched.
    */
    struct TemporaryHome
    {
        std::filesystem::path path;

        // Aborts rather than carry on when no folder can be made, since the tests would otherwise
        // run with the user's own HOME and move things into the real Trash.
        TemporaryHome()
        {
            // Must be a mutable string: mkdtemp replaces the six X characters in place, so
            // afterwards the pattern holds the name of the folder it made.
            auto pattern = (std::filesystem::temp_directory_path() / "tsh-home-XXXXXX").string();
            if (mkdtemp (pattern.data()) == nullptr)
                std::abort();
            path = pattern;
            setenv ("HOME", path.c_str(), 1);
            // When set, XDG_DATA_HOME takes precedence over HOME/.local/share, so the Trash would
            // land outside the temporary home and trash() would point at the wrong place.
            unsetenv ("XDG_DATA_HOME");
        }

        // Runs at static destruction, after the tests, and takes with it whatever they left in the
        // shared Trash.
        ~TemporaryHome() { removeFolderQuietly (path); }

        std::filesystem::path trash() const { return path / ".local/share/Trash"; }
    };

    // Defined at namespace scope so that its constructor changes the environment during static
    // initialisation. Turning it into a local or a lazily made object would let GLib read the old
    // HOME first.
    const TemporaryHome temporaryHome;

    /** Where the Trash put an item: its name under files/ whose .trashinfo records the original path. */
    std::optional<std::filesystem::path> trashed (const std::filesystem::path& original)
    {
        // With the error code, a Trash that has no info folder yet gives an empty range, so the
        // function answers nullopt instead of throwing.
        std::error_code error;
        for (const auto& info : std::filesystem::directory_iterator (temporaryHome.trash() / "info", error))
        {
            // The info file is named after the trashed item plus one extension, so stem() yields
            // the item's name: "Kelp Hall.vst3.trashinfo" becomes "Kelp Hall.vst3". A numbered or
            // renamed item is found the same way, because the match is on the recorded path and
            // not on the name.
            std::istringstream record (fileText (info.path()));
            // The path is stored percent-encoded, so it is decoded before the comparison: substr
            // (5) drops "Path=", and "/a/Kelp%20Hall.vst3" is compared as "/a/Kelp Hall.vst3".
            for (std::string line; std::getline (record, line);)
                if (line.starts_with ("Path=") && percentDecode (line.substr (5)) == original.string())
                    return temporaryHome.trash() / "files" / info.path().stem();
        }
        return std::nullopt;
    }

    // The third argument of each product is the identifier that an installed bundle must carry to
    // be accepted for removal. Ember Delay is given no bundle by the tests here, so it stands for
    // a product that is known but not installed.
    nlohmann::json uninstallCatalogue()
    {
        return nlohmann::json::array ({catalogueProduct ("kelphall", "Kelp Hall", "audio.tindle.kelphall", "", "Instrument"),
                                       catalogueProduct ("lanternverb", "Lanternverb", "audio.tindle.lanternverb"),
                                       catalogueProduct ("ember-delay", "Ember Delay", "audio.tindle.emberdelay")});
    }

    // Returns a copy, so the result stays valid when the state's product list changes during an
    // uninstall. An unknown id throws and fails the test at once.
    Product productNamed (const LibraryState& state, const std::string& id)
    {
        for (const auto& product : state.products.get())
            if (product.id == id)
                return product;
        throw std::runtime_error ("no product " + id);
    }

    /** A library whose bundles live in the temporary home, with the real Trash counted on its way. */
    struct UninstallFixture : LibraryFixture
    {
        // One entry for each call of the trash callback, stored before anything is moved, so a
        // test can tell one call with two bundles from two calls with one.
        std::vector<Paths> trashCalls;
        // What moveToTrash answered to each call, in the same order as trashCalls. The undo tests
        // take the locations of the trashed items and their records from here.
        std::vector<TrashOutcome> trashAnswers;
        std::vector<std::pair<std::string, std::string>> alerts;
        // Optional hook that runs inside the trash callback, after the call is recorded and before
        // the bundles move, while the uninstall is still under way.
        std::function<void()> duringTrash;
        // The offer's clock and timer: the test moves the clock and runs the steps that are due.
        UndoTimer::Clock::time_point now = UndoTimer::Clock::now();
        // Steps the state asked to have run later, each with the requested delay. Nothing runs
        // them until a test calls wait().
        std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> later;
        // Held by pointer because it can be built only after the roots and callbacks are ready. It
        // is declared last so that it is destroyed first, while the clock, timer list and records
        // its callbacks use still exist.
        std::unique_ptr<LibraryState> state;

        // The callbacks capture this, so the fixture has to stay at one address for as long as its
        // state lives.
        UninstallFixture()
            : LibraryFixture (uninstallCatalogue())
        {
            // Install roots inside the home, so the home Trash is the one the desktop would use.
            system = temporaryHome.path / ("system-" + folder.path().filename().string());
            // Both roots borrow the unique name of the fixture's own temporary folder, which keeps
            // fixtures apart although they all share one home.
            home = temporaryHome.path / ("user-" + folder.path().filename().string());
            auto env = environment();
            env.installRoots = {system, home};
            env.trash = [this] (const Paths& items)
            {
                trashCalls.push_back (items);
                if (duringTrash)
                    duringTrash();
                // The answer is stored first and then returned as a copy of the stored entry, so
                // the test and the state see the same outcome.
                trashAnswers.push_back (moveToTrash (items));
                return trashAnswers.back();
            };
            // Reads the member at each call rather than a captured value, so a test moves the
            // state's time simply by changing now.
            env.undoTimer.now = [this] { return now; };
            env.undoTimer.later = [this] (std::chrono::milliseconds delay, std::function<void()> step)
            { later.emplace_back (delay, std::move (step)); };
            state = std::make_unique<LibraryState> (env);
        }

        // The roots lie in the shared home and not in the fixture's temporary folder, so they need
        // removing here. Bundles already in the Trash stay there until the home itself goes.
        ~UninstallFixture()
        {
            removeFolderQuietly (system);
            removeFolderQuietly (home);
        }

        /** Moves the clock on and runs the timer's steps asked for until then, as the message loop would. */
        void wait (std::chrono::seconds seconds)
        {
            now += seconds;
            // The list is emptied before the steps run, because a step may ask for another one.
            // That new step lands in later and waits for the next call, and the loop does not walk
            // a vector that is growing. Delays are not compared with the clock: wait (59 s) also
            // runs a step asked for at 60,000 ms, which is how a timer firing early is imitated.
            auto steps = std::exchange (later, {});
            for (auto& [delay, step] : steps)
                step();
        }

        // Looks the product up in the current state and collects alerts instead of showing them.
        // An empty alerts list afterwards means that the uninstall raised none.
        void uninstall (const std::string& id)
        {
            state->uninstall (productNamed (*state, id),
                              [this] (const std::string& title, const std::string& text) { alerts.emplace_back (title, text); });
        }
    };

    // The two Info.plist entries that matter here: the identifier decides whether a bundle belongs
    // to a product, and the short version is what the library reports as installed.
    std::map<std::string, std::string> info (const std::string& identifier, const std::string& version)
    {
        return {{"CFBundleIdentifier", identifier}, {"CFBundleShortVersionString", version}};
    }

    // The plain case: one product with a bundle in each root, one of them in a vendor subfolder,
    // next to a second product that has to survive.
    TEST (Uninstall, MovesBothBundlesToTheTrashInOneCall)
    {
        UninstallFixture fixture;
        auto vst = makeBundle (fixture.system / vst3 / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.1.0")});
        auto unit =
            makeBundle (fixture.home / components / "Tindle" / "Kelp Hall.component", {info ("audio.tindle.kelphall", "2.0.5")});
        auto other = makeBundle (fixture.home / vst3 / "Lanternverb.vst3", {info ("audio.tindle.lanternverb", "1.0")});

        std::vector<std::string> messages;
        // Observing collects the messages in order. Reading the message afterwards would show the
        // last one and miss the progress text.
        auto observation = fixture.state->message.observe ([&] (const std::string& text) { messages.push_back (text); });
        fixture.uninstall ("kelphall");

        // Both paths arrive in a single call, the system root's bundle before the user root's,
        // following the order of installRoots.
        ASSERT_EQ (fixture.trashCalls, (std::vector<Paths>{{vst, unit}}));
        EXPECT_EQ (messages,
                   (std::vector<std::string>{"Moving Kelp Hall to the Trash\u2026",
                                             "Kelp Hall was moved to the Trash. Restart any host that already loaded it."}));
        EXPECT_TRUE (fixture.alerts.empty());
        EXPECT_FALSE (fixture.state->uninstalling.get());
        EXPECT_FALSE (fixture.state->installed->contains ("kelphall"));
        EXPECT_TRUE (fixture.state->installed->contains ("lanternverb"));

        // In the Trash with their records, restorable; nothing else touched.
        for (const auto& bundle : {vst, unit})
        {
            EXPECT_FALSE (std::filesystem::exists (bundle));
            auto place = trashed (bundle);
            // Asserted rather than expected, because the next line dereferences the result.
            ASSERT_TRUE (place.has_value()) << bundle;
            EXPECT_TRUE (std::filesystem::exists (*place / "Contents" / "Info.plist"));
        }
        EXPECT_TRUE (std::filesystem::exists (other));
    }

    // The bundle has the right name and identifier, so the link in the install folder is the one
    // thing that rules it out. The target sits outside both roots and must survive along with the
    // link.
    TEST (Uninstall, ABundleReachedOnlyThroughALinkIsNeverMoved)
    {
        UninstallFixture fixture;
        auto real = makeBundle (fixture.folder / "elsewhere" / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.1.0")});
        std::filesystem::create_directories (fixture.home / vst3);
        std::filesystem::create_directory_symlink (real, fixture.home / vst3 / "Kelp Hall.vst3");

        fixture.uninstall ("kelphall");

        EXPECT_EQ (fixture.state->message.get(), "The Hub could not verify the installed bundles for Kelp Hall.");
        EXPECT_TRUE (fixture.trashCalls.empty());
        EXPECT_TRUE (fixture.alerts.empty());
        EXPECT_TRUE (std::filesystem::exists (real / "Contents" / "Info.plist"));
        EXPECT_TRUE (std::filesystem::is_symlink (fixture.home / vst3 / "Kelp Hall.vst3"));
        // Being listed as installed and being accepted for removal are separate questions: the
        // product still counts as installed although its bundle was refused.
        EXPECT_TRUE (fixture.state->installed->contains ("kelphall"));
    }

    // File name and folder match Kelp Hall, but the identifier starts with "audio.example" where
    // the catalogue has "audio.tindle". A matching name alone must not be enough to move a bundle.
    TEST (Uninstall, ABundleWithAnUntrustedIdentifierIsNeverMoved)
    {
        UninstallFixture fixture;
        auto bundle = makeBundle (fixture.home / vst3 / "Kelp Hall.vst3", {info ("audio.example.kelphall", "2.1.0")});

        fixture.uninstall ("kelphall");

        EXPECT_EQ (fixture.state->message.get(), "The Hub could not verify the installed bundles for Kelp Hall.");
        EXPECT_TRUE (fixture.trashCalls.empty());
        EXPECT_TRUE (std::filesystem::exists (bundle));
    }

    // With no bundle at all the message differs from the one for a bundle that fails verification,
    // and neither case reaches the trash callback.
    TEST (Uninstall, AProductThatIsNotInstalled)
    {
        UninstallFixture fixture;
        fixture.uninstall ("ember-delay");

        EXPECT_EQ (fixture.state->message.get(), "Ember Delay is already uninstalled.");
        EXPECT_TRUE (fixture.trashCalls.empty());
        EXPECT_FALSE (fixture.state->uninstalling.get());
    }

    TEST (Uninstall, ATrashFailureLeavesTheProductInstalledAndShowsTheSystemsText)
    {
        UninstallFixture fixture;
        auto vst = makeBundle (fixture.system / vst3 / "Lanternverb.vst3", {info ("audio.tindle.lanternverb", "1.1")});
        auto unit = makeBundle (fixture.home / components / "Lanternverb.component", {info ("audio.tindle.lanternverb", "1.0")});

        // The Trash folder cannot be made: a plain file stands where it belongs. (Folder permissions
        // would not stop a test run as root.)
        removeFolderQuietly (temporaryHome.trash());
        // The parent may be absent when this test runs alone or first, and copy_file does not
        // create folders.
        std::filesystem::create_directories (temporaryHome.trash().parent_path());
        fixture.folder.write ("placeholder", "");
        std::filesystem::copy_file (fixture.folder / "placeholder", temporaryHome.trash());

        fixture.uninstall ("lanternverb");
        // Takes the blocking file away again. The Trash is shared by the whole process, so leaving
        // it would make the later tests fail too.
        std::filesystem::remove (temporaryHome.trash());

        ASSERT_EQ (fixture.trashAnswers.size(), 1u);
        ASSERT_TRUE (fixture.trashAnswers[0].failure.has_value());
        EXPECT_TRUE (fixture.trashAnswers[0].moved.empty());
        // Refers into trashAnswers, which is sound here because no further uninstall adds to that
        // vector.
        const auto& error = fixture.trashAnswers[0].failure->reason;
        EXPECT_NE (error.find ("Trash"), std::string::npos) << error;

        EXPECT_EQ (fixture.state->message.get(), "Lanternverb is still installed.");
        EXPECT_FALSE (fixture.state->uninstalling.get());
        EXPECT_TRUE (fixture.state->installed->contains ("lanternverb"));
        ASSERT_EQ (fixture.alerts.size(), 1u);
        EXPECT_EQ (fixture.alerts[0].first, "Lanternverb is still installed.");
        // The alert text is the system's reason, an empty line, then one line for each bundle
        // left, system root first.
        EXPECT_EQ (fixture.alerts[0].second, error + "\n\n" + vst.string() + "\n" + unit.string());
        EXPECT_TRUE (std::filesystem::exists (vst));
        EXPECT_TRUE (std::filesystem::exists (unit));
    }

    TEST (Uninstall, WithoutAnErrorTextTheAlertListsOnlyTheBundlesLeft)
    {
        // The Trash reports nothing, yet both bundles are still there.
        UninstallFixture fixture;
        auto vst = makeBundle (fixture.system / vst3 / "Lanternverb.vst3", {info ("audio.tindle.lanternverb", "1.1")});
        auto unit = makeBundle (fixture.home / components / "Lanternverb.component", {info ("audio.tindle.lanternverb", "1.0")});
        // Builds a second state over the fixture's folders with a trash callback of its own. The
        // roots must be set again, since the fixture's constructor changed its own copy of the
        // environment.
        auto env = fixture.environment();
        env.installRoots = {fixture.system, fixture.home};
        std::vector<Paths> asked;
        env.trash = [&] (const Paths& items)
        {
            asked.push_back (items);
            return TrashOutcome{};
        };
        LibraryState state (env);
        std::vector<std::pair<std::string, std::string>> alerts;
        state.uninstall (productNamed (state, "lanternverb"),
                         [&] (const std::string& title, const std::string& text) { alerts.emplace_back (title, text); });

        // Shows that the Trash was really asked, so the "still installed" message comes from the
        // bundles found on disk and not from a step that was skipped.
        EXPECT_EQ (asked, (std::vector<Paths>{{vst, unit}}));
        EXPECT_EQ (state.message.get(), "Lanternverb is still installed.");
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0].first, "Lanternverb is still installed.");
        // Without a reason the list starts at once, with no empty line in front of it.
        EXPECT_EQ (alerts[0].second, vst.string() + "\n" + unit.string());
    }

    TEST (Uninstall, OneAtATime)
    {
        UninstallFixture fixture;
        makeBundle (fixture.home / vst3 / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.1.0")});
        auto other = makeBundle (fixture.home / vst3 / "Lanternverb.vst3", {info ("audio.tindle.lanternverb", "1.0")});

        bool sawUninstalling = false;
        // Starts a second uninstall from inside the first, on the same thread. Were it accepted,
        // its own trash call would enter this hook again; the single entry in trashCalls shows
        // that it was turned away.
        fixture.duringTrash = [&]
        {
            sawUninstalling = fixture.state->uninstalling.get();
            fixture.uninstall ("lanternverb"); // ignored while the first runs
        };
        fixture.uninstall ("kelphall");

        EXPECT_TRUE (sawUninstalling);
        EXPECT_EQ (fixture.trashCalls.size(), 1u);
        EXPECT_TRUE (std::filesystem::exists (other));
        // The refused request also leaves no message of its own behind.
        EXPECT_EQ (fixture.state->message.get(), "Kelp Hall was moved to the Trash. Restart any host that already loaded it.");
    }

    // The reverse of a Trash that reports nothing and moves nothing: here the bundles do go and an
    // error is added afterwards. In both cases what is left on disk decides the result.
    TEST (Uninstall, AReportedErrorIsNotShownWhenTheBundlesAreGone)
    {
        UninstallFixture fixture;
        makeBundle (fixture.home / vst3 / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.1.0")});
        auto env = fixture.environment();
        env.installRoots = {fixture.system, fixture.home};
        env.trash = [] (const Paths& items)
        {
            auto outcome = moveToTrash (items);
            outcome.failure = Failure{"The operation couldn\u2019t be completed."};
            return outcome;
        };
        LibraryState state (env);
        std::vector<std::string> alerts;
        state.uninstall (productNamed (state, "kelphall"),
                         [&] (const std::string& title, const std::string&) { alerts.push_back (title); });

        EXPECT_EQ (state.message.get(), "Kelp Hall was moved to the Trash. Restart any host that already loaded it.");
        EXPECT_TRUE (alerts.empty());
    }

    // Calls moveToTrash directly, without a library state. The missing item comes first, so the
    // second one moves only if a failure does not stop the loop.
    TEST (Trash, ReportsEachFailureInTheSystemsWordsAndMovesTheRest)
    {
        TempFolder folder;
        // Placed in the temporary home so that the home Trash applies, with a unique name so that
        // trashed() cannot find an item left by another test.
        auto present = temporaryHome.path / ("present-" + folder.path().filename().string());
        std::filesystem::create_directories (present / "Contents");
        auto missing = temporaryHome.path / "no-such-bundle.vst3";

        auto outcome = moveToTrash ({missing, present});

        ASSERT_TRUE (outcome.failure.has_value());
        const auto& error = outcome.failure;
        EXPECT_NE (error->reason.find ("no-such-bundle.vst3"), std::string::npos) << error->reason;
        EXPECT_EQ (error->reason.find ('\n'), std::string::npos) << error->reason; // one failed item, one line
        EXPECT_FALSE (std::filesystem::exists (present));
        EXPECT_TRUE (trashed (present).has_value());

        // The one that went, with the record the Trash wrote for it.
        ASSERT_EQ (outcome.moved.size(), 1u);
        EXPECT_EQ (outcome.moved[0].original, present);
        EXPECT_EQ (outcome.moved[0].item, trashed (present));
        EXPECT_TRUE (std::filesystem::exists (outcome.moved[0].info));
        EXPECT_TRUE (outcome.moved[0].topFolder.empty()); // the home trash

        // An empty list is neither a failure nor a move.
        auto none = moveToTrash ({});
        EXPECT_EQ (none.failure, std::nullopt);
        EXPECT_TRUE (none.moved.empty());
    }
} // namespace
} // namespace tsh

namespace tsh
{
namespace
{
    using namespace test;

    /** A product of two trusted bundles, one in a "Tindle" subfolder, moved to the Trash by the real uninstall. */
    struct UndoFixture : UninstallFixture
    {
        std::filesystem::path vst, unit;

        // When a test body starts, the uninstall has finished, the undo offer is open and one
        // timer step is waiting in later.
        UndoFixture()
        {
            vst = makeBundle (system / vst3 / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.1.0")});
            unit = makeBundle (home / components / "Tindle" / "Kelp Hall.component", {info ("audio.tindle.kelphall", "2.0.5")});
            uninstall ("kelphall");
        }

        // Finds the Trash's record for a bundle by its original path, in the first uninstall's
        // answer. The reference points into trashAnswers and would dangle once another uninstall
        // adds an entry, so callers that keep it take a copy.
        const TrashRecord& recordOf (const std::filesystem::path& bundle) const
        {
            for (const auto& record : trashAnswers.at (0).moved)
                if (record.original == bundle)
                    return record;
            throw std::runtime_error ("no record for " + bundle.string());
        }
    };

    TEST (UndoUninstall, PutsEveryBundleBackWhereItWasAndTheLibraryShowsItInstalled)
    {
        UndoFixture fixture;
        ASSERT_FALSE (fixture.state->installed->contains ("kelphall"));
        ASSERT_TRUE (fixture.state->undoAvailable.get());
        // Copied before the undo so that the places in the Trash can still be checked once the
        // bundles have left it.
        const auto records = fixture.trashAnswers.at (0).moved;
        ASSERT_EQ (records.size(), 2u);

        fixture.state->undoUninstall();

        for (const auto& bundle : {fixture.vst, fixture.unit})
            EXPECT_TRUE (std::filesystem::exists (bundle / "Contents" / "Info.plist")) << bundle;
        for (const auto& record : records)
        {
            EXPECT_FALSE (std::filesystem::exists (record.item)) << record.item;
            EXPECT_FALSE (std::filesystem::exists (record.info)) << record.info; // removed once the bundle was back
        }
        // The bundles are 2.1.0 and 2.0.5, and the library reports the audio unit's lower version
        // for the product.
        EXPECT_EQ (fixture.state->installed->at ("kelphall"), "2.0.5");
        EXPECT_EQ (fixture.state->removalTargets().at ("kelphall"), (Paths{fixture.vst, fixture.unit}));
        EXPECT_EQ (fixture.state->message.get(), "Kelp Hall was put back from the Trash.");
        EXPECT_FALSE (fixture.state->undoAvailable.get());

        // Offered once: a second undo finds nothing to do and says nothing.
        fixture.state->message = "";
        fixture.state->undoUninstall();
        EXPECT_EQ (fixture.state->message.get(), "");
    }

    // Each bundle is put back on its own: the VST3 finds its place taken and stays in the Trash,
    // while the audio unit returns.
    TEST (UndoUninstall, APlaceTakenMeanwhileIsNotOverwrittenAndTheMessageNamesIt)
    {
        UndoFixture fixture;
        const auto vstRecord = fixture.recordOf (fixture.vst);
        // Another copy was installed in the meantime.
        std::filesystem::create_directories (fixture.vst);
        fixture.folder.write ("newer", "the newer copy");
        std::filesystem::copy_file (fixture.folder / "newer", fixture.vst / "newer");

        fixture.state->undoUninstall();

        EXPECT_EQ (fileText (fixture.vst / "newer"), "the newer copy");
        // The old bundle must not be merged into the newer folder either.
        EXPECT_FALSE (std::filesystem::exists (fixture.vst / "Contents"));
        EXPECT_TRUE (std::filesystem::exists (vstRecord.item / "Contents" / "Info.plist")); // still in the Trash
        EXPECT_TRUE (std::filesystem::exists (vstRecord.info));
        EXPECT_TRUE (std::filesystem::exists (fixture.unit / "Contents" / "Info.plist"));
        EXPECT_EQ (fixture.state->message.get(),
                   "Kelp Hall was not put back at " + fixture.vst.string() +
                       ": something else is there now. Nothing was replaced; the bundle stays in the Trash.");
        EXPECT_TRUE (fixture.state->installed->contains ("kelphall")); // the audio unit is back
    }

    // Both places are blocked in different ways, and the message lists them separated by a comma
    // and switches to "the bundles stay".
    TEST (UndoUninstall, EveryPlaceTakenIsNamed)
    {
        UndoFixture fixture;
        // An empty folder, which a plain rename would replace, and a file.
        std::filesystem::create_directories (fixture.vst);
        fixture.folder.write ("plain", "a file");
        // Works without creating a folder because the uninstall took the bundle alone and left its
        // "Tindle" folder behind.
        std::filesystem::copy_file (fixture.folder / "plain", fixture.unit);

        fixture.state->undoUninstall();

        EXPECT_EQ (fixture.state->message.get(),
                   "Kelp Hall was not put back at " + fixture.vst.string() + ", " + fixture.unit.string() +
                       ": something else is there now. Nothing was replaced; the bundles stay in the Trash.");
        EXPECT_TRUE (std::filesystem::is_empty (fixture.vst));
        EXPECT_EQ (fileText (fixture.unit), "a file");
        for (const auto& record : fixture.trashAnswers.at (0).moved)
            EXPECT_TRUE (std::filesystem::exists (record.item / "Contents" / "Info.plist"));
    }

    TEST (UndoUninstall, EndsAfterAMinute)
    {
        UndoFixture fixture;
        ASSERT_EQ (fixture.later.size(), 1u);
        EXPECT_EQ (fixture.later[0].first, std::chrono::milliseconds (60'000));

        // A timer that fires early changes nothing: the clock decides.
        fixture.wait (std::chrono::seconds (59));
        EXPECT_TRUE (fixture.state->undoAvailable.get());
        ASSERT_EQ (fixture.later.size(), 1u);
        EXPECT_EQ (fixture.later[0].first, std::chrono::milliseconds (1'000));

        // Now exactly 60 seconds have passed, which already counts as over: the offer closes and
        // no further step is requested.
        fixture.wait (std::chrono::seconds (1));
        EXPECT_FALSE (fixture.state->undoAvailable.get());
        EXPECT_TRUE (fixture.later.empty());

        // An undo after the end moves nothing and leaves the earlier message standing.
        fixture.state->undoUninstall();
        EXPECT_FALSE (std::filesystem::exists (fixture.vst));
        EXPECT_FALSE (std::filesystem::exists (fixture.unit));
        EXPECT_EQ (fixture.state->message.get(), "Kelp Hall was moved to the Trash. Restart any host that already loaded it.");
    }

    TEST (UndoUninstall, AClickAfterTheMinuteButBeforeTheTimerDoesNothing)
    {
        UndoFixture fixture;
        // Changes the clock directly instead of calling wait(), so the pending step stays unrun
        // and undoUninstall() has to notice the expiry by itself.
        fixture.now += std::chrono::seconds (61); // the message loop was busy: the timer has not run yet
        fixture.state->undoUninstall();
        EXPECT_FALSE (fixture.state->undoAvailable.get());
        EXPECT_FALSE (std::filesystem::exists (fixture.vst));
    }

    // The offer belongs to the message that announced it, so writing any other text to the message
    // withdraws the offer at once, without waiting for the timer.
    TEST (UndoUninstall, EndsWithAnotherMessage)
    {
        UndoFixture fixture;
        fixture.state->message = "Saved Lanternverb-1.0.pkg"; // another action told its end
        EXPECT_FALSE (fixture.state->undoAvailable.get());
        fixture.state->undoUninstall();
        EXPECT_FALSE (std::filesystem::exists (fixture.vst));
        EXPECT_EQ (fixture.state->message.get(), "Saved Lanternverb-1.0.pkg");

        // Its timer finds no offer of its own to end.
        fixture.wait (std::chrono::seconds (60));
        EXPECT_FALSE (fixture.state->undoAvailable.get());
    }

    // A second uninstall replaces the first offer. Undo then restores Lanternverb alone, and both
    // Kelp Hall bundles remain in the Trash.
    TEST (UndoUninstall, ANewUninstallOffersOnlyItself)
    {
        UndoFixture fixture;
        auto other = makeBundle (fixture.home / vst3 / "Lanternverb.vst3", {info ("audio.tindle.lanternverb", "1.0")});
        fixture.uninstall ("lanternverb");
        ASSERT_TRUE (fixture.state->undoAvailable.get());

        fixture.state->undoUninstall();

        EXPECT_TRUE (std::filesystem::exists (other / "Contents" / "Info.plist"));
        EXPECT_FALSE (std::filesystem::exists (fixture.vst));
        EXPECT_FALSE (std::filesystem::exists (fixture.unit));
        EXPECT_EQ (fixture.state->message.get(), "Lanternverb was put back from the Trash.");
        // The first offer's timer, still pending, ends nothing now.
        fixture.wait (std::chrono::seconds (60));
        EXPECT_EQ (fixture.state->message.get(), "Lanternverb was put back from the Trash.");
    }

    // The callback claims nothing and moves nothing, so there is nothing that an undo could put
    // back.
    TEST (UndoUninstall, NothingIsOfferedWhenTheProductStayedInstalled)
    {
        UninstallFixture fixture;
        makeBundle (fixture.home / vst3 / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.1.0")});
        auto env = fixture.environment();
        env.installRoots = {fixture.system, fixture.home};
        env.trash = [] (const Paths&) { return TrashOutcome{}; };
        LibraryState state (env);
        state.uninstall (productNamed (state, "kelphall"), [] (const std::string&, const std::string&) {});
        EXPECT_EQ (state.message.get(), "Kelp Hall is still installed.");
        EXPECT_FALSE (state.undoAvailable.get());
    }

    /** A record changed in the Trash, and what the message then says after the place. */
    struct HostileRecord
    {
        const char* what;
        std::function<std::string (const std::filesystem::path& original)> record; // the record's new text
        // The place the message is expected to name. For an unreadable record that is the original
        // place; for a readable one it is the decoded path from the record.
        std::function<std::filesystem::path (const std::filesystem::path& original)> toldPlace;
        const char* reason;
    };

    // Inserts the path exactly as given, so callers write their own escapes. This is what lets a
    // case plant a broken "%zz" or a "%00".
    std::string recordText (const std::string& path)
    {
        return "[Trash Info]\nPath=" + path + "\nDeletionDate=2027-01-01T05:00:00\n";
    }

    TEST (UndoUninstall, ARecordThatIsDamagedOrPointsElsewhereIsRefused)
    {
        const auto same = [] (const std::filesystem::path& original) { return original; };
        // The first six records cannot be read, and the message falls back on the original place.
        // The last four can be read but name a wrong place. All four differ from the original, yet
        // three expect the "outside the install folders" reason, so that check has to win over the
        // comparison with the original place. A folder below the right one counts as outside as
        // well.
        const std::vector<HostileRecord> cases{
            {"no heading", [] (const auto& original) { return "Path=" + original.string() + "\n"; }, same,
             "its Trash record cannot be read"},
            {"no path", [] (const auto&) { return std::string ("[Trash Info]\nDeletionDate=2027-01-01T05:00:00\n"); }, same,
             "its Trash record cannot be read"},
            {"two paths", [] (const auto& original) { return recordText (original.string()) + "Path=/tmp/other.vst3\n"; }, same,
             "its Trash record cannot be read"},
            {"a broken escape", [] (const auto& original) { return recordText (original.string() + "%zz"); }, same,
             "its Trash record cannot be read"},
            {"a hidden zero byte", [] (const auto& original) { return recordText (original.string() + "%00.vst3"); }, same,
             "its Trash record cannot be read"},
            {"a relative path in the home trash", [] (const auto&) { return recordText ("Kelp%20Hall.vst3"); }, same,
             "its Trash record cannot be read"},
            {"a climb out of the folder",
             [] (const auto& original) { return recordText (original.parent_path().string() + "/../../../../Kelp%20Hall.vst3"); },
             [] (const auto& original) { return original.parent_path() / "../../../../Kelp Hall.vst3"; },
             "its Trash record names a place outside the install folders"},
            {"a place outside the install folders", [] (const auto&) { return recordText ("/tmp/Kelp%20Hall.vst3"); },
             [] (const auto&) { return std::filesystem::path ("/tmp/Kelp Hall.vst3"); },
             "its Trash record names a place outside the install folders"},
            {"a deeper folder of an install folder",
             [] (const auto& original) { return recordText (original.parent_path().string() + "/deeper/Kelp%20Hall.vst3"); },
             [] (const auto& original) { return original.parent_path() / "deeper" / "Kelp Hall.vst3"; },
             "its Trash record names a place outside the install folders"},
            {"another bundle's place",
             [] (const auto& original) { return recordText (original.parent_path().string() + "/Lanternverb.vst3"); },
             [] (const auto& original) { return original.parent_path() / "Lanternverb.vst3"; },
             "its Trash record names another place than the one it came from"},
        };

        for (const auto& hostile : cases)
        {
            SCOPED_TRACE (hostile.what);
            // A new fixture for each case, because an undo uses up its offer.
            UndoFixture fixture;
            const auto record = fixture.recordOf (fixture.vst);
            {
                // The inner scope closes the stream, so the new text is on disk before the undo
                // reads it. The file is rewritten in place and stays an ordinary file, leaving its
                // content as the one thing that is wrong.
                std::ofstream rewritten (record.info, std::ios::trunc | std::ios::binary);
                rewritten << hostile.record (fixture.vst);
            }

            fixture.state->undoUninstall();

            const auto told = hostile.toldPlace (fixture.vst);
            EXPECT_FALSE (std::filesystem::exists (fixture.vst));
            // Nothing may appear at the place the record names, even when that place is writable.
            EXPECT_FALSE (std::filesystem::exists (told));
            // A refusal keeps the bundle and its record together in the Trash.
            EXPECT_TRUE (std::filesystem::exists (record.item / "Contents" / "Info.plist"));
            EXPECT_TRUE (std::filesystem::exists (record.info));
            EXPECT_TRUE (std::filesystem::exists (fixture.unit)); // the sound record still does its part
            EXPECT_EQ (fixture.state->message.get(),
                       "Kelp Hall was not put back at " + told.string() + ": " + hostile.reason + ".");
        }
    }

    TEST (UndoUninstall, ARecordReplacedByALinkOrABundleGoneFromTheTrashIsRefused)
    {
        {
            UndoFixture fixture;
            const auto record = fixture.recordOf (fixture.vst);
            auto copy = fixture.folder / "copy.trashinfo";
            std::filesystem::copy_file (record.info, copy);
            std::filesystem::remove (record.info);
            // The link leads to an exact copy of the sound record, so reading through it would
            // succeed. The refusal therefore rests on the record being a link and not on its text.
            std::filesystem::create_symlink (copy, record.info);

            fixture.state->undoUninstall();

            EXPECT_FALSE (std::filesystem::exists (fixture.vst));
            EXPECT_EQ (fixture.state->message.get(),
                       "Kelp Hall was not put back at " + fixture.vst.string() + ": its Trash record cannot be read.");
        }
        {
            UndoFixture fixture;
            const auto record = fixture.recordOf (fixture.vst);
            // Only the item goes; its record stays and is still valid, so the undo has to check
            // that the bundle itself exists.
            removeFolderQuietly (record.item); // emptied from the desktop's Trash

            fixture.state->undoUninstall();

            EXPECT_FALSE (std::filesystem::exists (fixture.vst));
            EXPECT_TRUE (std::filesystem::exists (fixture.unit));
            EXPECT_EQ (fixture.state->message.get(),
                       "Kelp Hall was not put back at " + fixture.vst.string() + ": it is no longer in the Trash.");
        }
    }

    TEST (UndoUninstall, AFolderThatWentIsMadeAgainButNotThroughALink)
    {
        {
            UndoFixture fixture;
            // remove() deletes a folder only when it is empty, which holds here since the audio
            // unit was all it contained.
            std::filesystem::remove (fixture.unit.parent_path()); // the "Tindle" subfolder, emptied
            fixture.state->undoUninstall();
            EXPECT_TRUE (std::filesystem::exists (fixture.unit / "Contents" / "Info.plist"));
            EXPECT_EQ (fixture.state->message.get(), "Kelp Hall was put back from the Trash.");
        }
        {
            UndoFixture fixture;
            auto elsewhere = fixture.folder / "elsewhere";
            std::filesystem::create_directories (elsewhere);
            std::filesystem::remove (fixture.unit.parent_path());
            // The link takes the exact name of the lost subfolder, so the path looks unchanged and
            // would resolve into elsewhere.
            std::filesystem::create_directory_symlink (elsewhere, fixture.unit.parent_path());

            fixture.state->undoUninstall();

            // An empty target shows that the bundle was not moved through the link. The message
            // names the audio unit alone, as the VST3's folder is untouched.
            EXPECT_TRUE (std::filesystem::is_empty (elsewhere));
            EXPECT_EQ (fixture.state->message.get(),
                       "Kelp Hall was not put back at " + fixture.unit.string() + ": its folder is now reached through a link.");
        }
        {
            // A link further up, with the "Tindle" subfolder gone: nothing is made through it either.
            UndoFixture fixture;
            auto elsewhere = fixture.folder / "elsewhere";
            std::filesystem::create_directories (elsewhere);
            // Two levels up from the bundle, past "Tindle", is the folder for audio units. The
            // local name hides the constant of the same name used by the fixtures.
            auto components = fixture.unit.parent_path().parent_path();
            removeFolderQuietly (components);
            // The direct parent does not exist now, so looking at it alone would reveal no link.
            // The folders above it must be examined before the missing one is created, or "Tindle"
            // would be made inside elsewhere.
            std::filesystem::create_directory_symlink (elsewhere, components);

            fixture.state->undoUninstall();

            EXPECT_TRUE (std::filesystem::is_empty (elsewhere)) << "no Tindle folder made in the link's target";
            EXPECT_EQ (fixture.state->message.get(),
                       "Kelp Hall was not put back at " + fixture.unit.string() + ": its folder is now reached through a link.");
        }
    }
} // namespace
} // namespace tsh
