// The places a chooser offers: the user-dirs file and the GTK bookmarks, read from real files.
#include "platform/desktop/UserPlaces.h"
#include "platform/desktop/UserFolders.h"
#include "support/EnvironmentChange.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tsh
{
// GoogleTest finds this through the namespace of its argument, so it must stand in tsh beside
// Place and not in the unnamed namespace below. A failed comparison then shows names and folders
// instead of raw bytes.
void PrintTo (const Place& place, std::ostream* out)
{
    *out << '"' << place.name << "\" " << place.folder;
}

namespace
{
    using namespace test;

    // The home folder is passed in, so these cases do not depend on the HOME of whoever runs them.
    TEST (UserPlaces, UserDirectoriesAreReadFromTheFileAsWritten)
    {
        struct Case
        {
            const char* name;
            const char* contents;
            std::optional<std::filesystem::path> downloads;
        };
        // A value counts only when it is quoted and begins with $HOME/ or a slash. Escapes are
        // undone, and a trailing slash goes: "$HOME/" must give /home/ada, because a path ending
        // in a slash compares as a different one.
        const std::vector<Case> cases{
            {"relative to home", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/ada/Downloads"},
            {"absolute", "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n", "/srv/downloads"},
            {"the home folder itself", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "/home/ada"},
            {"a space and an escaped quote", "XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"\n", "/home/ada/My \"Files\""},
            {"spaces around, comments and other keys",
             "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOWNLOAD_DIR = "
             "\"$HOME/Téléchargements\"  \n",
             "/home/ada/Téléchargements"},
            {"the last line wins", "XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "/home/ada/b"},
            {"not quoted", "XDG_DOWNLOAD_DIR=$HOME/Downloads\n", std::nullopt},
            {"relative to something else", "XDG_DOWNLOAD_DIR=\"Downloads\"\n", std::nullopt},
            {"another variable", "XDG_DOWNLOAD_DIR=\"$XDG_DATA_HOME/d\"\n", std::nullopt},
            {"a commented line", "#XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", std::nullopt},
            {"only other keys", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
            {"an empty file", "", std::nullopt},
        };
        TempFolder folder;
        for (const auto& [name, contents, downloads] : cases)
        {
            // Each case overwrites the same file, so every call has to read it afresh.
            const auto file = folder.write ("user-dirs.dirs", contents);
            EXPECT_EQ (userDirectory (file, "DOWNLOAD", "/home/ada"), downloads) << name;
        }
        EXPECT_EQ (userDirectory (folder / "missing.dirs", "DOWNLOAD", "/home/ada"), std::nullopt) << "a missing file";
    }

    TEST (UserPlaces, BookmarksAreFileAddressesWithOptionalNames)
    {
        struct Case
        {
            const char* name;
            const char* contents;
            std::vector<Place> places;
        };
        const std::vector<Case> cases{
            {"with and without a name",
             "file:///srv/projects Projects\nfile:///srv/samples\n",
             {{"Projects", "/srv/projects"}, {"samples", "/srv/samples"}}},
            {"spaces as %20, a name with spaces",
             "file:///srv/my%20sounds My old sounds\n",
             {{"My old sounds", "/srv/my sounds"}}},
            {"a trailing slash and a carriage return", "file:///srv/mixes/\r\n", {{"mixes", "/srv/mixes"}}},
            {"other schemes, blank and odd lines",
             "sftp://host/srv Server\n\n   \nnot an address\nfile://\nfile:///srv/a%2\n",
             {}},
            {"the root", "file:/// Everything\n", {{"Everything", "/"}}},
            {"an empty file", "", {}},
        };
        TempFolder folder;
        for (const auto& [name, contents, places] : cases)
        {
            const auto file = folder.write ("bookmarks", contents);
            EXPECT_EQ (readBookmarks (file), places) << name;
        }
        EXPECT_EQ (readBookmarks (folder / "missing"), std::vector<Place>{}) << "a missing file";
    }

    TEST (UserPlaces, HomeDownloadsDesktopAndTheBookmarkedFoldersThatExist)
    {
        TempFolder home;
        const auto config = home / "config";
        // The folder's own name differs from "Downloads", so the expected list shows that the
        // place keeps its fixed name whatever folder the file points to.
        std::filesystem::create_directories (home / "Téléchargements");
        std::filesystem::create_directories (home / "Desktop");
        std::filesystem::create_directories (home / "Sound Library");
        home.write ("config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        // Three bookmarks: an escaped path to a folder that exists, a folder never created, and
        // the Desktop under a second name.
        home.write ("config/gtk-3.0/bookmarks", "file://" + (home / "Sound%20Library").string() + " Sounds\nfile://" +
                                                    (home / "gone").string() + "\nfile://" + (home / "Desktop").string() +
                                                    " Twice\n");
        EnvironmentChange homeVariable ("HOME", home.path().string());
        EnvironmentChange configVariable ("XDG_CONFIG_HOME", config.string());

        // The order is part of the result: home, downloads, desktop, then bookmarks. The Desktop
        // is already listed when its bookmark is reached, so it keeps its first name and "Twice"
        // does not appear.
        const std::vector<Place> expected{{"Home", home.path()},
                                          {"Downloads", home / "Téléchargements"},
                                          {"Desktop", home / "Desktop"},
                                          {"Sounds", home / "Sound Library"}};
        EXPECT_EQ (userPlaces(), expected) << "a missing folder is left out, a folder named twice is shown once";

        std::filesystem::remove (config / "user-dirs.dirs");
        // Needed because folders that do not exist are left out; without it, index 1 would hold
        // the next place instead.
        std::filesystem::create_directories (home / "Downloads");
        EXPECT_EQ (userPlaces()[1], (Place{"Downloads", home / "Downloads"})) << "without the file, the usual name";
    }

    TEST (UserPlaces, DownloadsIsTheFolderThePlacesCallSoElseHome)
    {
        TempFolder home;
        const auto config = home / "config";
        EnvironmentChange homeVariable ("HOME", home.path().string());
        EnvironmentChange configVariable ("XDG_CONFIG_HOME", config.string());

        EXPECT_EQ (downloadsFolder(), home.path()) << "no user-dirs file and no Downloads folder";
        std::filesystem::create_directories (home / "Downloads");
        EXPECT_EQ (downloadsFolder(), home / "Downloads") << "no user-dirs file (a bare window manager): the usual name";
        // The plain Downloads folder still exists here, so the folder named in the file has to win
        // over the usual name.
        std::filesystem::create_directories (home / "Téléchargements");
        home.write ("config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        EXPECT_EQ (downloadsFolder(), home / "Téléchargements") << "as the file names it, read anew";
        EXPECT_EQ (downloadsFolder(), userPlaces()[1].folder) << "the place called Downloads";
        // Again Downloads still exists, but the file names another folder that is now gone. The
        // answer is home: the usual name serves only where the file names nothing.
        std::filesystem::remove (home / "Téléchargements");
        EXPECT_EQ (downloadsFolder(), home.path()) << "a named folder that is gone";
    }
} // namespace
} // namespace tsh
