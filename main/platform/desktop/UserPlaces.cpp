/*
 * Finds the folders a chooser offers by reading the environment and two of the user's text files.
 * userPlaces drives it: the home and configuration folders say where those files are,
 * userDirectory and readBookmarks go through them line by line and drop what they cannot use, and
 * addFolder lets a folder in only if it exists and is new. Nothing is kept between calls, and a
 * file that cannot be opened reads as one without lines.
 */
#include "UserPlaces.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace tsh
{
namespace
{
    std::string_view trimmed (std::string_view text)
    {
        const auto first = text.find_first_not_of (" \t\r");
        // A blank text has to leave here: substr with npos as its start would throw.
        if (first == std::string_view::npos)
            return {};
        return text.substr (first, text.find_last_not_of (" \t\r") - first + 1);
    }

    /** The value between the quotes, with the shell's backslash escapes taken out. */
    std::optional<std::string> quoted (std::string_view value)
    {
        // A lone quote is both front and back, so the length is tested too.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            return std::nullopt;
        std::string text;
        for (size_t i = 1; i + 1 < value.size(); ++i)
        {
            // The bound keeps a backslash from escaping the closing quote: "a\"b" gives a"b, while
            // in "a\" the backslash itself stays.
            if (value[i] == '\\' && i + 2 < value.size())
                ++i;
            text += value[i];
        }
        return text;
    }

    // The first place to name a folder keeps it, so the order of the calls decides which name is
    // shown.
    void addFolder (std::vector<Place>& places, std::string name, const std::filesystem::path& folder)
    {
        std::error_code error;
        if (folder.empty() || ! std::filesystem::is_directory (folder, error))
            return;
        // Compares the folders on disk, not their spelling, so a symbolic link to a listed folder
        // counts as the same one.
        const auto same = [&] (const Place& place) { return std::filesystem::equivalent (place.folder, folder, error); };
        if (std::none_of (places.begin(), places.end(), same))
            places.push_back ({std::move (name), folder});
    }
} // namespace

std::filesystem::path userHomeFolder()
{
    if (const auto* home = std::getenv ("HOME"); home != nullptr && *home == '/')
        return home;
    return g_get_home_dir();
}

std::filesystem::path userConfigFolder()
{
    if (const auto* config = std::getenv ("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
        return config;
    return userHomeFolder() / ".config";
}

std::optional<std::filesystem::path> userDirectory (const std::filesystem::path& file, std::string_view key,
                                                    const std::filesystem::path& home)
{
    std::ifstream in (file);
    const auto wanted = "XDG_" + std::string (key) + "_DIR";
    // The loop runs on after a match, so the last usable line for the key wins; a later unusable
    // one leaves the earlier find in place.
    std::optional<std::filesystem::path> found;
    for (std::string line; std::getline (in, line);)
    {
        const auto text = trimmed (line);
        const auto equals = text.find ('=');
        if (text.empty() || text.front() == '#' || equals == std::string_view::npos ||
            trimmed (text.substr (0, equals)) != wanted)
            continue;
        const auto value = quoted (trimmed (text.substr (equals + 1)));
        if (! value)
            continue;
        // Relative to the home folder or absolute; nothing else is meant by the format.
        if (*value == "$HOME" || value->starts_with ("$HOME/"))
            found = (home / value->substr (std::min<size_t> (value->size(), 6))).lexically_normal();
        else if (value->starts_with ("/"))
            found = std::filesystem::path (*value).lexically_normal();
        else
            continue;
        // For "$HOME/Music/" the trailing slash leaves an empty file name, and the parent path is
        // the folder without the slash; the root stays as it is.
        if (found->has_filename() == false && found->has_parent_path() && *found != found->root_path())
            found = found->parent_path();
    }
    return found;
}

std::vector<Place> readBookmarks (const std::filesystem::path& file)
{
    std::vector<Place> places;
    std::ifstream in (file);
    for (std::string line; std::getline (in, line);)
    {
        const auto text = trimmed (line);
        const auto space = text.find (' ');
        const std::string uri (text.substr (0, space));
        if (! uri.starts_with ("file://"))
            continue;
        std::unique_ptr<gchar, decltype (&g_free)> path (g_filename_from_uri (uri.c_str(), nullptr, nullptr), &g_free);
        if (path == nullptr || *path.get() != '/')
            continue;
        std::filesystem::path folder = std::filesystem::path (path.get()).lexically_normal();
        if (folder.has_parent_path() && ! folder.has_filename() && folder != folder.root_path())
            folder = folder.parent_path();
        auto name = space == std::string_view::npos ? std::string() : std::string (trimmed (text.substr (space + 1)));
        // The root has no file name, so it is called "/".
        if (name.empty())
            name = folder.filename().empty() ? folder.string() : folder.filename().string();
        places.push_back ({std::move (name), std::move (folder)});
    }
    return places;
}

std::vector<Place> userPlaces()
{
    const auto home = userHomeFolder();
    const auto dirs = userConfigFolder() / "user-dirs.dirs";
    std::vector<Place> places;
    addFolder (places, "Home", home);
    // An entry of "$HOME/" resolves to the home folder, which is listed already, so Downloads or
    // Desktop is then left out.
    addFolder (places, "Downloads", userDirectory (dirs, "DOWNLOAD", home).value_or (home / "Downloads"));
    addFolder (places, "Desktop", userDirectory (dirs, "DESKTOP", home).value_or (home / "Desktop"));
    for (auto& bookmark : readBookmarks (userConfigFolder() / "gtk-3.0" / "bookmarks"))
        addFolder (places, std::move (bookmark.name), bookmark.folder);
    return places;
}
} // namespace tsh
