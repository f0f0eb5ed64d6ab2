#include "support/LibraryFixture.h"

#include "platform/files/Folders.h"
#include "platform/network/Url.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

        TemporaryHome()
        {
            auto pattern = (std::filesystem::temp_directory_path() / "tsh-home-XXXXXX").string();
            if (mkdtemp (pattern.data()) == nullptr)
                std::abort();
            path = pattern;
            setenv ("HOME", path.c_str(), 1);
            unsetenv ("XDG_DATA_HOME");
        }

        ~TemporaryHome() { removeFolderQuietly (path); }

        std::filesystem::path trash() const { return path / ".local/share/Trash"; }
    };

    const TemporaryHome temporaryHome;

    /** Where the Trash put an item: its name under files/ whose .trashinfo records the original path. */
    std::optional<std::filesystem::path> trashed (const std::filesystem::path& original)
    {
        std::error_code error;
        for (const auto& info : std::filesystem::directory_iterator (temporaryHome.trash() / "info", error))
        {
            std::istringstream record (fileText (info.path()));
            for (std::string line; std::getline (record, line);)
                if (line.starts_with ("Path=") && percentDecode (line.substr (5)) == original.string())
                    return temporaryHome.trash() / "files" / info.path().stem();
        }
        return std::nullopt;
    }

    nlohmann::json uninstallCatalogue()
    {
        return nlohmann::json::array ({catalogueProduct ("kelphall", "Kelp Hall", "audio.tindle.kelphall", "", "Instrument"),
                                       catalogueProduct ("lanternverb", "Lanternverb", "audio.tindle.lanternverb"),
                                       catalogueProduct ("ember-delay", "Ember Delay", "audio.tindle.emberdelay")});
    }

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
        std::vector<Paths> trashCalls;
        std::vector<std::optional<Failure>> trashAnswers;
        std::vector<std::pair<std::string, std::string>> alerts;
        std::function<void()> duringTrash;
        std::unique_ptr<LibraryState> state;

        UninstallFixture()
            : LibraryFixture (uninstallCatalogue())
        {
            // Install roots inside the home, so the home Trash is the one the desktop would use.
            system = temporaryHome.path / ("system-" + folder.path().filename().string());
            home = temporaryHome.path / ("user-" + folder.path().filename().string());
            auto env = environment();
            env.installRoots = {system, home};
            env.trash = [this] (const Paths& items)
            {
                trashCalls.push_back (items);
                if (duringTrash)
                    duringTrash();
                trashAnswers.push_back (moveToTrash (items));
                return trashAnswers.back();
            };
            state = std::make_unique<LibraryState> (env);
        }

        ~UninstallFixture()
        {
            removeFolderQuietly (system);
            removeFolderQuietly (home);
        }

        void uninstall (const std::string& id)
        {
            state->uninstall (productNamed (*state, id),
                              [this] (const std::string& title, const std::string& text) { alerts.emplace_back (title, text); });
        }
    };

    std::map<std::string, std::string> info (const std::string& identifier, const std::string& version)
    {
        return {{"CFBundleIdentifier", identifier}, {"CFBundleShortVersionString", version}};
    }

    TEST (Uninstall, MovesBothBundlesToTheTrashInOneCall)
    {
        UninstallFixture fixture;
        auto vst = makeBundle (fixture.system / vst3 / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.1.0")});
        auto unit =
            makeBundle (fixture.home / components / "Tindle" / "Kelp Hall.component", {info ("audio.tindle.kelphall", "2.0.5")});
        auto other = makeBundle (fixture.home / vst3 / "Lanternverb.vst3", {info ("audio.tindle.lanternverb", "1.0")});

        std::vector<std::string> messages;
        auto observation = fixture.state->message.observe ([&] (const std::string& text) { messages.push_back (text); });
        fixture.uninstall ("kelphall");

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
            ASSERT_TRUE (place.has_value()) << bundle;
            EXPECT_TRUE (std::filesystem::exists (*place / "Contents" / "Info.plist"));
        }
        EXPECT_TRUE (std::filesystem::exists (other));
    }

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
        EXPECT_TRUE (fixture.state->installed->contains ("kelphall"));
    }

    TEST (Uninstall, ABundleWithAnUntrustedIdentifierIsNeverMoved)
    {
        UninstallFixture fixture;
        auto bundle = makeBundle (fixture.home / vst3 / "Kelp Hall.vst3", {info ("audio.example.kelphall", "2.1.0")});

        fixture.uninstall ("kelphall");

        EXPECT_EQ (fixture.state->message.get(), "The Hub could not verify the installed bundles for Kelp Hall.");
        EXPECT_TRUE (fixture.trashCalls.empty());
        EXPECT_TRUE (std::filesystem::exists (bundle));
    }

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
        std::filesystem::create_directories (temporaryHome.trash().parent_path());
        fixture.folder.write ("placeholder", "");
        std::filesystem::copy_file (fixture.folder / "placeholder", temporaryHome.trash());

        fixture.uninstall ("lanternverb");
        std::filesystem::remove (temporaryHome.trash());

        ASSERT_EQ (fixture.trashAnswers.size(), 1u);
        ASSERT_TRUE (fixture.trashAnswers[0].has_value());
        const auto& error = fixture.trashAnswers[0]->reason;
        EXPECT_NE (error.find ("Trash"), std::string::npos) << error;

        EXPECT_EQ (fixture.state->message.get(), "Lanternverb is still installed.");
        EXPECT_FALSE (fixture.state->uninstalling.get());
        EXPECT_TRUE (fixture.state->installed->contains ("lanternverb"));
        ASSERT_EQ (fixture.alerts.size(), 1u);
        EXPECT_EQ (fixture.alerts[0].first, "Lanternverb is still installed.");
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
        auto env = fixture.environment();
        env.installRoots = {fixture.system, fixture.home};
        std::vector<Paths> asked;
        env.trash = [&] (const Paths& items) -> std::optional<Failure>
        {
            asked.push_back (items);
            return std::nullopt;
        };
        LibraryState state (env);
        std::vector<std::pair<std::string, std::string>> alerts;
        state.uninstall (productNamed (state, "lanternverb"),
                         [&] (const std::string& title, const std::string& text) { alerts.emplace_back (title, text); });

        EXPECT_EQ (asked, (std::vector<Paths>{{vst, unit}}));
        EXPECT_EQ (state.message.get(), "Lanternverb is still installed.");
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0].first, "Lanternverb is still installed.");
        EXPECT_EQ (alerts[0].second, vst.string() + "\n" + unit.string());
    }

    TEST (Uninstall, OneAtATime)
    {
        UninstallFixture fixture;
        makeBundle (fixture.home / vst3 / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.1.0")});
        auto other = makeBundle (fixture.home / vst3 / "Lanternverb.vst3", {info ("audio.tindle.lanternverb", "1.0")});

        bool sawUninstalling = false;
        fixture.duringTrash = [&]
        {
            sawUninstalling = fixture.state->uninstalling.get();
            fixture.uninstall ("lanternverb"); // ignored while the first runs
        };
        fixture.uninstall ("kelphall");

        EXPECT_TRUE (sawUninstalling);
        EXPECT_EQ (fixture.trashCalls.size(), 1u);
        EXPECT_TRUE (std::filesystem::exists (other));
        EXPECT_EQ (fixture.state->message.get(), "Kelp Hall was moved to the Trash. Restart any host that already loaded it.");
    }

    TEST (Uninstall, AReportedErrorIsNotShownWhenTheBundlesAreGone)
    {
        UninstallFixture fixture;
        makeBundle (fixture.home / vst3 / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.1.0")});
        auto env = fixture.environment();
        env.installRoots = {fixture.system, fixture.home};
        env.trash = [] (const Paths& items) -> std::optional<Failure>
        {
            moveToTrash (items);
            return Failure{"The operation couldn\u2019t be completed."};
        };
        LibraryState state (env);
        std::vector<std::string> alerts;
        state.uninstall (productNamed (state, "kelphall"),
                         [&] (const std::string& title, const std::string&) { alerts.push_back (title); });

        EXPECT_EQ (state.message.get(), "Kelp Hall was moved to the Trash. Restart any host that already loaded it.");
        EXPECT_TRUE (alerts.empty());
    }

    TEST (Trash, ReportsEachFailureInTheSystemsWordsAndMovesTheRest)
    {
        TempFolder folder;
        auto present = temporaryHome.path / ("present-" + folder.path().filename().string());
        std::filesystem::create_directories (present / "Contents");
        auto missing = temporaryHome.path / "no-such-bundle.vst3";

        auto error = moveToTrash ({missing, present});

        ASSERT_TRUE (error.has_value());
        EXPECT_NE (error->reason.find ("no-such-bundle.vst3"), std::string::npos) << error->reason;
        EXPECT_EQ (error->reason.find ('\n'), std::string::npos) << error->reason; // one failed item, one line
        EXPECT_FALSE (std::filesystem::exists (present));
        EXPECT_TRUE (trashed (present).has_value());
        EXPECT_EQ (moveToTrash ({}), std::nullopt);
    }
} // namespace
} // namespace tsh
