/*
 * Checks a store of typed settings kept in one JSON file, from reading unknown keys to writes that
 * fail. A lookup finds a stored value first, then a registered default, then nothing, and only
 * stored values reach the disk. Most cases write through one object and read through a second one
 * on the same path, which proves what the file holds and not what memory remembers. Each file
 * lives in a temporary folder, and the last test borrows the process environment and puts it back.
 */
#include "platform/UserDefaults.h"
#include "support/TempFolder.h"

#include "platform/BundleResources.h"

#include <gtest/gtest.h>


namespace tsh
{
namespace
{
    TEST (UserDefaults, MissingKeysReadAsDefaultsOrNothing)
    {
        test::TempFolder folder;
        UserDefaults defaults (folder / "settings.json");

        // An unknown Boolean reads as false and can't be told from a stored false, while texts and
        // data come back as an empty optional.
        EXPECT_FALSE (defaults.boolFor ("TindleHubRememberedSession"));
        EXPECT_FALSE (defaults.stringFor ("library.productType").has_value());
        EXPECT_FALSE (defaults.dataFor ("publishedProductCatalogue.v1").has_value());

        defaults.registerDefaults ({ { "buddy.enabled", true }, { "buddy.volume", 0.5 }, { "library.productType", "All types" } });
        EXPECT_TRUE (defaults.boolFor ("buddy.enabled"));
        EXPECT_EQ (defaults.numberFor ("buddy.volume"), 0.5);
        EXPECT_EQ (defaults.stringFor ("library.productType"), "All types");
        // Only stored values count as contained, so this is how to tell the user's choice from a
        // registered default.
        EXPECT_FALSE (defaults.contains ("buddy.enabled"));

        // Registered defaults are not written to the file.
        EXPECT_FALSE (std::filesystem::exists (folder / "settings.json"));

        // The stored false hides the registered true. Removing the key uncovers the default again,
        // so after remove the value is true and not false.
        ASSERT_TRUE (defaults.set ("buddy.enabled", false));
        EXPECT_FALSE (defaults.boolFor ("buddy.enabled"));
        ASSERT_TRUE (defaults.remove ("buddy.enabled"));
        EXPECT_TRUE (defaults.boolFor ("buddy.enabled"));
    }

    TEST (UserDefaults, ValuesSurviveARestartAndBytesStayExact)
    {
        test::TempFolder folder;
        std::string bytes;
        for (int i = 0; i < 256; ++i)
            bytes += static_cast<char> (i);
        // The bytes now hold every value from 0 to 255, including a zero byte and sequences that
        // are not valid UTF-8, followed by text that looks like JSON with mixed line endings.
        // Storing them as a plain JSON text would not bring them back unchanged.
        bytes += "{\"json\": [1, 2]}\n\r\n";

        {
            // The config folder doesn't exist yet, so the first set succeeds only if the store
            // creates it.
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

    TEST (UserDefaults, ADamagedFileGivesDefaultsAndStaysUntilTheNextWrite)
    {
        const std::string damagedTexts[] = { "{\"TindleHubRememberedSession\": tru", "[]", "\x00\x01garbage", "" };

        for (const auto& damagedText : damagedTexts)
        {
            test::TempFolder folder;
            auto file = folder.write ("settings.json", damagedText);

            UserDefaults defaults (file);
            // For an empty file either answer is accepted; any other text in the list must be
            // reported as damaged.
            EXPECT_TRUE (damagedText.empty() || defaults.loadedDamagedFile());
            EXPECT_FALSE (defaults.boolFor ("TindleHubRememberedSession"));
            // Loading must leave the file alone, so its old contents can still be rescued until
            // something is set.
            EXPECT_EQ (readFileBytes (file), damagedText);

            // The first write replaces the damaged text with a complete document, which the second
            // object then loads without complaint.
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
        EXPECT_FALSE (defaults.lastWriteError().empty());
        // The new value stays in memory though it could not be saved, so the running program goes
        // on with it and only a restart would lose it.
        EXPECT_TRUE (defaults.boolFor ("library.groupByType"));
    }

    TEST (UserDefaults, StandardFileFollowsXdgConfigHome)
    {
        // Copied into strings before the first setenv, which may make the pointers from getenv
        // invalid.
        const std::string savedConfig = std::getenv ("XDG_CONFIG_HOME") != nullptr ? std::getenv ("XDG_CONFIG_HOME") : "";
        const std::string savedHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";

        setenv ("XDG_CONFIG_HOME", "/somewhere/config", 1);
        EXPECT_EQ (UserDefaults::standardFile(), "/somewhere/config/tindle-sounds-hub/settings.json");

        // A relative value is not a valid XDG folder and is ignored.
        setenv ("XDG_CONFIG_HOME", "relative", 1);
        // With the relative value passed over, the path must come from this HOME and .config.
        setenv ("HOME", "/home/mira", 1);
        EXPECT_EQ (UserDefaults::standardFile(), "/home/mira/.config/tindle-sounds-hub/settings.json");

        setenv ("HOME", savedHome.c_str(), 1);
        // The variable is removed again if it was not set before, since later tests in this
        // process see the same environment.
        if (! savedConfig.empty())
            setenv ("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");
    }
} // namespace
} // namespace tsh
