/*
 * Runs ChooserFolders over a real settings file and checks which folder a file chooser opens in. A
 * chosen file goes in through chosen, its parent folder is kept under the key of that purpose in
 * UserDefaults, and startFolder gives it back or falls back to downloadsFolder. The inner block
 * ends the first pair of objects before a second pair opens the same settings.json, which stands
 * for a new run of the program.
 */
#include "delivery/ChooserFolders.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/desktop/UserFolders.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    TEST (ChooserFolders, EachPurposeStartsWhereItWasLastUsedAcrossRunsElseInDownloads)
    {
        test::TempFolder folder;
        std::filesystem::create_directories (folder / "Sounds");
        std::filesystem::create_directories (folder / "Packages");
        {
            UserDefaults defaults (folder / "settings.json");
            ChooserFolders folders (defaults);
            EXPECT_EQ (folders.startFolder (ChooserPurpose::saving), downloadsFolder());
            EXPECT_EQ (folders.startFolder (ChooserPurpose::choosingPackage), downloadsFolder());

            // No file is written here: only the parent folder is remembered, and that folder does
            // exist.
            folders.chosen (ChooserPurpose::saving, folder / "Sounds" / "Kelp Hall.pkg");
            EXPECT_EQ (folders.startFolder (ChooserPurpose::saving), folder / "Sounds");
            EXPECT_EQ (folders.startFolder (ChooserPurpose::choosingPackage), downloadsFolder()) << "a memory of its own";
            folders.chosen (ChooserPurpose::choosingPackage, folder / "Packages" / "Lanternverb.pkg");
        }
        UserDefaults again (folder / "settings.json");
        ChooserFolders folders (again);
        EXPECT_EQ (folders.startFolder (ChooserPurpose::saving), folder / "Sounds") << "kept in the settings file";
        EXPECT_EQ (folders.startFolder (ChooserPurpose::choosingPackage), folder / "Packages");

        // remove takes only an empty folder, which holds because the chosen package was never
        // created.
        std::filesystem::remove (folder / "Sounds");
        EXPECT_EQ (folders.startFolder (ChooserPurpose::saving), downloadsFolder()) << "a folder that is gone";
        // Written behind the back of folders, which has already answered for this purpose, so
        // startFolder must look the setting up again on each call.
        again.set (ChooserFolders::choosingPackageKey, "relative/folder");
        EXPECT_EQ (folders.startFolder (ChooserPurpose::choosingPackage), downloadsFolder()) << "a folder that is not absolute";
    }
} // namespace
} // namespace tsh
