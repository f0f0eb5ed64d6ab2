#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsh
{
/** A folder the user goes to often, with the name a chooser shows for it. */
struct Place
{
    std::string name;
    std::filesystem::path folder;

    bool operator== (const Place&) const = default;
};

/** "$HOME" when it is an absolute path, else the home folder of the user's account. Read anew on each call. */
std::filesystem::path userHomeFolder();

/** "$XDG_CONFIG_HOME" when it is an absolute path, else "~/.config". Read anew on each call. */
std::filesystem::path userConfigFolder();

/**
    One folder of an XDG user-dirs file ("user-dirs.dirs"): the line XDG_<key>_DIR="$HOME/…" or
    "/…". No value when the file, the line or a usable value is missing.
*/
std::optional<std::filesystem::path> userDirectory (const std::filesystem::path& file, std::string_view key,
                                                    const std::filesystem::path& home);

/**
    The GTK bookmarks file: one "file:///path optional name" a line; other schemes, blank and
    undecodable lines are left out. A bookmark without a name is called after its folder.
*/
std::vector<Place> readBookmarks (const std::filesystem::path& file);

/**
    Home, Downloads and Desktop (as the user-dirs file names them, else by their usual names), then
    the GTK bookmarks: those that are folders now, each folder once.
*/
std::vector<Place> userPlaces();
} // namespace tsh
