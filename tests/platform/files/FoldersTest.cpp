/*
 * Checks reading and listing folders, temporary folders, the test for links in a path, and quiet
 * removal. An OpenFolder is opened once and then asked for files by paths relative to it. Failures
 * come back as values: a file that cannot be read is std::nullopt and a folder that cannot be
 * opened lists as empty.
 */
#include "platform/files/Folders.h"
#include "platform/files/FileBytes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace tsh
{
namespace
{
    using namespace test;

    TEST (Folders, FilesReadRelativeToAnOpenFolder)
    {
        TempFolder folder;
        folder.write ("Plug-Ins/Echo.vst3/Contents/Info.plist", "list bytes");
        folder.write ("Plug-Ins/empty", "");
        std::filesystem::create_directories (folder / "Plug-Ins/Folder.vst3");
        ASSERT_EQ (::mkfifo ((folder / "Plug-Ins/pipe").c_str(), 0600), 0);

        OpenFolder open (folder / "Plug-Ins");
        ASSERT_TRUE (open.isOpen());
        EXPECT_EQ (open.readRegularFile ("Echo.vst3/Contents/Info.plist"), "list bytes");
        // An empty file gives an empty text, which callers must tell apart from the std::nullopt
        // of a file that was not read.
        EXPECT_EQ (open.readRegularFile ("empty"), "");
        EXPECT_EQ (open.readRegularFile ("Folder.vst3"), std::nullopt);
        EXPECT_EQ (open.readRegularFile ("pipe"), std::nullopt); // returns at once: a pipe is not read
        EXPECT_EQ (open.readRegularFile ("missing"), std::nullopt);
        // Echo.vst3, empty, Folder.vst3 and pipe: the direct entries of whatever kind, without
        // what lies inside them.
        EXPECT_EQ (open.list().size(), 4u);
        EXPECT_EQ (readRegularFile (folder / "Plug-Ins/Echo.vst3/Contents/Info.plist"), "list bytes");
        // A file over the size the caller allows is not read at all.
        EXPECT_EQ (open.readRegularFile ("Echo.vst3/Contents/Info.plist", 10), "list bytes");
        // "list bytes" is 10 bytes long, so a limit of 10 still allows it and 9 does not. The
        // caller gets nothing rather than the first 9 bytes.
        EXPECT_EQ (open.readRegularFile ("Echo.vst3/Contents/Info.plist", 9), std::nullopt);

        OpenFolder missing (folder / "missing");
        EXPECT_FALSE (missing.isOpen());
        EXPECT_TRUE (missing.list().empty());
        EXPECT_EQ (missing.readRegularFile ("anything"), std::nullopt);
    }

    TEST (Folders, UniqueTemporaryFoldersAndLinkFreePaths)
    {
        TempFolder folder;
        // Copied into a string because setenv may invalidate the pointer that getenv returned.
        auto previous = std::getenv ("TMPDIR") ? std::string (std::getenv ("TMPDIR")) : std::string();
        setenv ("TMPDIR", folder.path().c_str(), 1);
        auto first = makeUniqueTemporaryFolder();
        auto second = makeUniqueTemporaryFolder();
        // Put back before the checks, so that a failing one cannot leave the changed TMPDIR to
        // later tests. A TMPDIR that was set but empty ends up unset.
        previous.empty() ? unsetenv ("TMPDIR") : setenv ("TMPDIR", previous.c_str(), 1);

        EXPECT_EQ (first.parent_path(), folder.path());
        EXPECT_NE (first, second);
        // A variable, not a new type: the braces zero it, and the word struct is needed because
        // stat also names a function.
        struct stat status
        {
        };
        ASSERT_EQ (::stat (first.c_str(), &status), 0);
        // The mask drops the file type bits. 0700 keeps other users out of the temporary folder.
        EXPECT_EQ (status.st_mode & 0777, 0700u);

        std::filesystem::create_directories (folder / "real/inner");
        std::filesystem::create_directory_symlink (folder / "real", folder / "link");
        EXPECT_TRUE (pathHasNoLinks (folder / "real/inner"));
        EXPECT_FALSE (pathHasNoLinks (folder / "link/inner"));
        EXPECT_FALSE (pathHasNoLinks (folder / "link"));
        // A path that does not exist gives false too, so true also says that the path is there.
        EXPECT_FALSE (pathHasNoLinks (folder / "missing"));

        auto entries = listFolder (folder.path());
        std::vector<std::string> names;
        for (const auto& entry : entries)
            names.push_back (entry.name + (entry.symbolicLink ? "@" : ""));
        // The names are compared in the order listed, so this also requires a listing sorted by
        // name. The inner folder is absent, as listing does not descend.
        std::vector<std::string> expected{first.filename().string(), second.filename().string(), "link@", "real"};
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (names, expected);
        EXPECT_TRUE (listFolder (folder / "missing").empty());

        removeFolderQuietly (folder / "real");
        EXPECT_FALSE (std::filesystem::exists (folder / "real"));
        removeFolderQuietly (folder / "real"); // already gone: no complaint
    }
} // namespace
} // namespace tsh
