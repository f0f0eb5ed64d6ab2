/*
 * Tests the settings store on real files: what it reads back, when it writes, and what it does
 * with a file that is damaged, unreadable or impossible to write. Reads are answered from memory,
 * with registered defaults beneath the stored values. A setter changes memory first and returns
 * whether the file could be saved, so a value can be readable although its setter returned false.
 * To see what reached the disk, the tests open a second store on the same path or read the bytes.
 */
#include "platform/desktop/UserDefaults.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

#include "platform/files/BundleResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace tsh
{
namespace
{
    TEST (UserDefaults, MissingKeysReadAsDefaultsOrNothing)
    {
        test::TempFolder folder;
        UserDefaults defaults (folder / "settings.json");

        // A missing bool reads as false, so it cannot be told from a stored false; strings and
        // data give an empty optional instead.
        EXPECT_FALSE (defaults.boolFor ("TindleHubRememberedSession"));
        EXPECT_FALSE (defaults.stringFor ("library.productType").has_value());
        EXPECT_FALSE (defaults.dataFor ("publishedProductCatalogue.v1").has_value());

        defaults.registerDefaults ({{"buddy.enabled", true}, {"buddy.volume", 0.5}, {"library.productType", "All types"}});
        EXPECT_TRUE (defaults.boolFor ("buddy.enabled"));
        EXPECT_EQ (defaults.numberFor ("buddy.volume"), 0.5);
        EXPECT_EQ (defaults.stringFor ("library.productType"), "All types");
        // A registered default answers reads but does not count as stored, so contains tells a
        // user's choice from a fallback.
        EXPECT_FALSE (defaults.contains ("buddy.enabled"));

        // Registered defaults are not written to the file.
        EXPECT_FALSE (std::filesystem::exists (folder / "settings.json"));

        // A stored false has to win over a registered true. Removing it uncovers the default
        // again, so the last read is true, not the plain false of an unknown key.
        ASSERT_TRUE (defaults.set ("buddy.enabled", false));
        EXPECT_FALSE (defaults.boolFor ("buddy.enabled"));
        ASSERT_TRUE (defaults.remove ("buddy.enabled"));
        EXPECT_TRUE (defaults.boolFor ("buddy.enabled"));
    }

    TEST (UserDefaults, ValuesSurviveARestartAndBytesStayExact)
    {
        test::TempFolder folder;
        // Every byte value from 0 to 255, which includes NUL and sequences that are not valid
        // UTF-8, followed by text that looks like JSON and mixed line ends. None of it may be
        // changed, cut short or parsed on its way through the file.
        std::string bytes;
        for (int i = 0; i < 256; ++i)
            bytes += static_cast<char> (i);
        bytes += "{\"json\": [1, 2]}\n\r\n";

        {
            // The config folder does not exist yet, so the first write has to create it. The block
            // ends this store's life before the file is read again.
            UserDefaults defaults (folder / "config" / "settings.json");
            ASSERT_TRUE (defaults.set ("TindleHubClearingSession", true));
            ASSERT_TRUE (defaults.set ("library.productType", "Effects"));
            ASSERT_TRUE (defaults.set ("buddy.volume", 0.25));
            ASSERT_TRUE (defaults.setData ("publishedProductCatalogue.v1", bytes));
        }

        UserDefaults reloaded (folder / "config" / "settings.json");
        EXPECT_FALSE (reloaded.loadedDamagedFile());
        EXPECT_TRUE (reloaded.boolFor ("TindleHubClearingSession"));
        EXPECT_EQ (reloaded.stringFor ("library.productType"), "Effects");
        EXPECT_EQ (reloaded.numberFor ("buddy.volume"), 0.25);
        EXPECT_EQ (reloaded.dataFor ("publishedProductCatalogue.v1"), bytes);
    }

    TEST (UserDefaults, SetAllStoresEveryKeyAtOnceAndWritesNothingWhenNothingChanged)
    {
        test::TempFolder folder;
        const auto file = folder / "settings.json";
        UserDefaults defaults (file);
        defaults.registerDefaults ({{"a", true}});
        // The value of "a" equals its registered default, yet it must still be stored: what counts
        // as a change is measured against stored values, not against what a read would return.
        ASSERT_TRUE (defaults.setAll ({{"a", true}, {"b", 3}}));
        EXPECT_TRUE (defaults.contains ("a")) << "a registered default is stored when set";
        // Stored as the integer 3 and read back as a double.
        EXPECT_EQ (UserDefaults (file).numberFor ("b"), 3.0);

        // The same values again: the file is not written (its removal shows it).
        std::filesystem::remove (file);
        EXPECT_TRUE (defaults.setAll ({{"a", true}, {"b", 3}}));
        EXPECT_FALSE (std::filesystem::exists (file));

        // One value changed: the whole file is written, every key in it.
        EXPECT_TRUE (defaults.setAll ({{"a", true}, {"b", 4}}));
        UserDefaults reread (file);
        EXPECT_TRUE (reread.contains ("a"));
        EXPECT_EQ (reread.numberFor ("b"), 4.0);
    }

    TEST (UserDefaults, ADamagedFileGivesDefaultsAndStaysUntilTheNextWrite)
    {
        const std::string damagedTexts[] = {"{\"TindleHubRememberedSession\": tru", "[]", "\x00\x01garbage", ""};

        for (const auto& damagedText : damagedTexts)
        {
            test::TempFolder folder;
            auto file = folder.write ("settings.json", damagedText);

            UserDefaults defaults (file);
            // Either answer is accepted for an empty file; the other texts must be reported as
            // damaged.
            EXPECT_TRUE (damagedText.empty() || defaults.loadedDamagedFile());
            EXPECT_FALSE (defaults.boolFor ("TindleHubRememberedSession"));
            // Opening alone leaves the bytes as they were, so a damaged file can still be rescued
            // by hand until something is set.
            EXPECT_EQ (readFileBytes (file), damagedText);

            // A damaged file could be read, so the next write may replace it with a valid one. A
            // file that could not be read at all is never replaced.
            ASSERT_TRUE (defaults.set ("library.groupByType", true));
            UserDefaults reloaded (file);
            EXPECT_FALSE (reloaded.loadedDamagedFile());
            EXPECT_TRUE (reloaded.boolFor ("library.groupByType"));
        }
    }

    TEST (UserDefaults, AFailedWriteIsReportedNotFatal)
    {
        test::TempFolder folder;
        // A file where the settings folder should be: no write can succeed, even as root.
        auto blocker = folder.write ("blocked", "a file, not a folder");

        UserDefaults defaults (blocker / "settings.json");
        EXPECT_FALSE (defaults.set ("library.groupByType", true));
        // The reason names the path that stands in the way, here the blocker, and not the settings
        // file below it.
        EXPECT_EQ (defaults.writeFailure(), Failure{blocker.string() + ": Not a directory"});
        // The change holds in memory although it was not saved.
        EXPECT_TRUE (defaults.boolFor ("library.groupByType"));
    }

    TEST (UserDefaults, ARunOfFailedWritesIsToldOnceAndAGoodWriteRearms)
    {
        test::TempFolder folder;
        auto blocker = folder.write ("config", "a file, not a folder");
        UserDefaults defaults (blocker / "settings.json");
        // Keeps the order of what the observer hears: a failure when a run of failed writes
        // begins, an empty optional when a good write ends it.
        std::vector<std::optional<Failure>> told;
        auto observation =
            defaults.observeWriteFailure ([&] (const std::optional<Failure>& failure) { told.push_back (failure); });

        // Every kind of write fails; only the first is told, and the failure stays the first one's.
        const Failure notAFolder{blocker.string() + ": Not a directory"};
        EXPECT_FALSE (defaults.set ("library.groupByType", true));
        EXPECT_FALSE (defaults.set ("library.productType", "Effects"));
        EXPECT_FALSE (defaults.setData ("publishedProductCatalogue.v1", "[]"));
        // Removing a key is a write too and fails like the others, so the store returns false here
        // as well.
        EXPECT_FALSE (defaults.remove ("library.groupByType"));
        EXPECT_EQ (told, (std::vector<std::optional<Failure>>{notAFolder}));
        EXPECT_EQ (defaults.writeFailure(), notAFolder);
        EXPECT_EQ (SettingsMessages::notSaved (notAFolder),
                   "Your settings could not be saved (" + blocker.string() + ": Not a directory). Changes last until you quit.");

        // The folder can be made now: the next write succeeds with everything kept in memory, and ends the run.
        std::filesystem::remove (blocker);
        EXPECT_TRUE (defaults.set ("buddy.volume", 40));
        EXPECT_EQ (told, (std::vector<std::optional<Failure>>{notAFolder, std::nullopt}));
        EXPECT_EQ (defaults.writeFailure(), std::nullopt);
        EXPECT_TRUE (defaults.set ("buddy.volume", 50));
        EXPECT_EQ (told.size(), 2u) << "a good write after a good one tells nothing";
        UserDefaults written (blocker / "settings.json");
        // This value was set while writes were failing and never set again. Finding it in the file
        // shows that a write saves everything in memory, not just the key being set.
        EXPECT_EQ (written.stringFor ("library.productType"), "Effects");
        EXPECT_EQ (written.numberFor ("buddy.volume"), 50.0);

        // A failure after a good write is told again, with its own reason: a folder took the file's
        // name, so the new file cannot take it (and is removed again).
        std::filesystem::remove (blocker / "settings.json");
        std::filesystem::create_directory (blocker / "settings.json");
        EXPECT_FALSE (defaults.set ("buddy.volume", 60));
        EXPECT_FALSE (defaults.set ("buddy.volume", 70));
        // A new file cannot be renamed over a folder; the system answers with this error, and this
        // time the reason names the settings file itself.
        const Failure aFolderInTheWay{(blocker / "settings.json").string() + ": Is a directory"};
        // Setting 60 and then 70 fails twice but adds one entry, so the whole story is three:
        // failure, recovery, failure.
        EXPECT_EQ (told, (std::vector<std::optional<Failure>>{notAFolder, std::nullopt, aFolderInTheWay}));
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator (blocker))
            left.push_back (entry.path().filename().string());
        EXPECT_EQ (left, std::vector<std::string>{"settings.json"}) << "no new file is left beside it";
    }

    /** What is at a path, told apart well enough to see that nothing replaced it. */
    struct Identity
    {
        mode_t type;
        // A file renamed into place brings another inode, and one written in place would normally
        // change its size, so the three fields together show either kind of replacement.
        ino_t inode;
        off_t size;
        bool operator== (const Identity&) const = default;
    };

    std::optional<Identity> identityOf (const std::filesystem::path& file)
    {
        // The word struct is needed because a function of the same name hides the type; the empty
        // braces start it zeroed.
        struct stat status
        {
        };
        // lstat describes a link itself rather than its target and opens nothing, so it cannot
        // block on a pipe. A missing path gives an empty optional.
        if (::lstat (file.c_str(), &status) != 0)
            return std::nullopt;
        // Only the bits for the kind of file are kept; permission bits are masked off and so are
        // not compared.
        return Identity{static_cast<mode_t> (status.st_mode & S_IFMT), status.st_ino, status.st_size};
    }

    TEST (UserDefaults, WhatCannotBeReadIsNeverWaitedForNorWrittenOver)
    {
        for (const auto& kind : test::unreadableFileKinds())
        {
            SCOPED_TRACE (kind.why);
            test::TempFolder folder;
            const auto file = folder / "settings.json";
            test::UnreadableFile unreadable (kind, file);
            // Taken before the store opens the path, so that the comparison at the end covers
            // opening as well as both refused writes.
            const auto before = identityOf (file);

            UserDefaults defaults (file);
            EXPECT_TRUE (defaults.keepsUnreadableFile());
            defaults.registerDefaults ({{"buddy.enabled", true}});
            // With nothing readable in the file, a registered default still answers, and an
            // unregistered bool is false.
            EXPECT_TRUE (defaults.boolFor ("buddy.enabled"));
            EXPECT_FALSE (defaults.boolFor ("TindleHubRememberedSession"));

            // The program goes on with the change in memory; the file is not replaced by it.
            EXPECT_FALSE (defaults.set ("library.groupByType", true));
            ASSERT_TRUE (defaults.writeFailure());
            // Finding the text at position 0, with the search limited to that position, is a test
            // for a prefix. The system's own reason follows it and is left open here.
            EXPECT_EQ (defaults.writeFailure()->reason.rfind (file.string() + " is there but could not be read: ", 0), 0u)
                << defaults.writeFailure()->reason;
            EXPECT_TRUE (defaults.boolFor ("library.groupByType"));
            EXPECT_FALSE (defaults.remove ("library.groupByType"));
            EXPECT_EQ (identityOf (file), before);
            // No new file may be left beside it either: a refused write leaves the folder as it
            // was.
            EXPECT_EQ (folder.entries(), std::vector<std::string>{"settings.json"});
        }
    }

    TEST (UserDefaults, AFileThisUserMayNotReadKeepsItsSettings)
    {
        // Root reads every file whatever its mode, so the reader runs as another user.
        test::TempFolder folder;
        const std::string saved = R"({"library.groupByType": true, "library.productType": "Effects"})";
        const auto file = folder.write ("settings.json", saved);
        // The contents are valid settings; the mode alone keeps them from the reader.
        std::filesystem::permissions (file, std::filesystem::perms::none);
        // Anyone may create and rename files in the folder: only the guard in the store keeps the file.
        std::filesystem::permissions (folder.path(), std::filesystem::perms::all);

        // The result comes back as a number: 1 if the store did not notice the unreadable file or
        // read a value from it, 2 if the write was not refused with the expected reason, 3 if the
        // change is missing from memory, and 0 if all held.
        const int outcome = test::runAsNobody (
            [&]
            {
                UserDefaults defaults (file);
                if (! defaults.keepsUnreadableFile() || defaults.stringFor ("library.productType"))
                    return 1;
                if (defaults.set ("library.productType", "Instruments") ||
                    defaults.writeFailure() != Failure{file.string() + " is there but could not be read: Permission denied"})
                    return 2;
                return defaults.stringFor ("library.productType") == "Instruments" ? 0 : 3;
            });
        EXPECT_EQ (outcome, 0);

        // The mode was cleared above, so reading has to be allowed again before the test can
        // compare the bytes.
        std::filesystem::permissions (file, std::filesystem::perms::owner_read);
        EXPECT_EQ (readFileBytes (file), saved);
        EXPECT_EQ (folder.entries(), std::vector<std::string>{"settings.json"});
    }

    TEST (UserDefaults, AWriteToAFullDiskLeavesTheOldFileWhole)
    {
        // 64 << 10 is 65536 bytes: room for the small file saved first, but not for the catalogue
        // set later.
        test::SmallDisk disk (64 << 10);
        const auto file = disk / "settings.json";
        {
            UserDefaults first (file);
            ASSERT_TRUE (first.set ("library.productType", "Effects"));
            ASSERT_TRUE (first.set ("TindleHubRememberedSession", true));
        }
        // Read before the disk is filled, as the reference for a byte-for-byte comparison after
        // the failed writes.
        const auto saved = readFileBytes (file);
        disk.fill();

        UserDefaults defaults (file);
        // A full disk does not hinder reading, so the store is free to write and the failures
        // below come from the disk, not from the guard for unreadable files.
        EXPECT_FALSE (defaults.keepsUnreadableFile());
        // 256 << 10 is 262144 bytes, four times the size of the whole disk, so it could not fit
        // even without the filling.
        const std::string catalogue (256 << 10, 'c');
        EXPECT_FALSE (defaults.setData ("publishedProductCatalogue.v1", catalogue));
        EXPECT_EQ (defaults.writeFailure(), Failure{file.string() + ": No space left on device"});
        EXPECT_EQ (defaults.dataFor ("publishedProductCatalogue.v1"), catalogue);
        // A short value fails too: the disk is still full, and the catalogue kept in memory would
        // be written along with it.
        EXPECT_FALSE (defaults.set ("library.productType", "Software"));

        // A write that runs out of space must not have touched the old file, so it still says
        // "Effects" and not "Software".
        EXPECT_EQ (readFileBytes (file), saved);
        UserDefaults reloaded (file);
        EXPECT_FALSE (reloaded.loadedDamagedFile());
        EXPECT_EQ (reloaded.stringFor ("library.productType"), "Effects");
        EXPECT_TRUE (reloaded.boolFor ("TindleHubRememberedSession"));

        // No half-written file is left beside it.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator (disk.path()))
            names.push_back (entry.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before they are
        // compared.
        std::sort (names.begin(), names.end());
        EXPECT_EQ (names, (std::vector<std::string>{"filler", "settings.json"}));
    }

    TEST (UserDefaults, TheNewFileOfAWriteAKilledRunNeverFinishedIsRemoved)
    {
        test::TempFolder folder;
        const auto file = folder / "settings.json";
        {
            UserDefaults first (file);
            ASSERT_TRUE (first.set ("library.productType", "Effects"));
        }
        // What a run killed between writing its new file and renaming it leaves, beside files
        // that only look alike.
        folder.write ("settings.json.Ab12Cd", "{\"library.productType\": \"Soft");
        // Only a regular file with exactly six characters after "settings.json." is taken for a
        // leftover: "bak" has three, "Ab12Cde" has seven, and "Zz9Yy8" has six but is a folder.
        folder.write ("settings.json.bak", "kept");
        folder.write ("settings.json.Ab12Cde", "kept");
        std::filesystem::create_directory (folder / "settings.json.Zz9Yy8");

        // Opening the store does the clearing; nothing is set after this line that could have done
        // it.
        UserDefaults defaults (file);
        EXPECT_EQ (defaults.stringFor ("library.productType"), "Effects");
        EXPECT_EQ (folder.entries(), (std::vector<std::string>{"settings.json", "settings.json.Ab12Cde", "settings.json.Zz9Yy8",
                                                               "settings.json.bak"}));
    }

    TEST (UserDefaults, StandardFileFollowsXdgConfigHome)
    {
        // Copied before the changes below, since the environment belongs to the whole process and
        // later tests read it too.
        const std::string savedConfig = std::getenv ("XDG_CONFIG_HOME") != nullptr ? std::getenv ("XDG_CONFIG_HOME") : "";
        const std::string savedHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";

        setenv ("XDG_CONFIG_HOME", "/somewhere/config", 1);
        EXPECT_EQ (UserDefaults::standardFile(), "/somewhere/config/tindle-sounds-hub/settings.json");

        // A relative value is not a valid XDG folder and is ignored.
        setenv ("XDG_CONFIG_HOME", "relative", 1);
        // With the relative value ignored, the path falls back to .config below HOME, so HOME
        // needs a known value as well.
        setenv ("HOME", "/home/mira", 1);
        EXPECT_EQ (UserDefaults::standardFile(), "/home/mira/.config/tindle-sounds-hub/settings.json");

        setenv ("HOME", savedHome.c_str(), 1);
        // An empty XDG_CONFIG_HOME means the same as an unset one, so an empty saved value is
        // restored by unsetting.
        if (! savedConfig.empty())
            setenv ("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");
    }
} // namespace
} // namespace tsh
