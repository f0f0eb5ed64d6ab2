#include "Trash.h"
#include "platform/files/FileBytes.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tsh
{
namespace
{
    namespace fs = std::filesystem;

    struct ObjectUnref
    {
        void operator() (gpointer object) const { g_object_unref (object); }
    };
    struct ErrorFree
    {
        void operator() (GError* error) const { g_error_free (error); }
    };

    // A record is a few lines; anything larger is not one the Trash wrote.
    constexpr size_t largestRecord = 64 * 1024;

    constexpr const char* unreadableRecord = "its Trash record cannot be read";
    constexpr const char* outsideRecord = "its Trash record names a place outside the install folders";
    constexpr const char* otherPlaceRecord = "its Trash record names another place than the one it came from";
    constexpr const char* notInTrash = "it is no longer in the Trash";
    constexpr const char* throughLink = "its folder is now reached through a link";

    /** A trash folder: its "info" and "files" folders, and the mount top its relative records are read against. */
    struct TrashFolder
    {
        fs::path folder;
        fs::path topFolder; // empty for the home trash
    };

    std::optional<std::string> percentDecoded (std::string_view text)
    {
        std::string decoded;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] != '%')
            {
                decoded += text[i];
                continue;
            }
            if (i + 2 >= text.size() || ! std::isxdigit (static_cast<unsigned char> (text[i + 1])) ||
                ! std::isxdigit (static_cast<unsigned char> (text[i + 2])))
                return std::nullopt;
            decoded += static_cast<char> (std::stoi (std::string (text.substr (i + 1, 2)), nullptr, 16));
            i += 2;
        }
        if (decoded.find ('\0') != std::string::npos)
            return std::nullopt;
        return decoded;
    }

    /**
        The place a record names, read as freedesktop.org's Trash format has it: "[Trash Info]" first, one "Path"
        key, percent-encoded; relative only in a trash at a mount's top. No value for anything else.
    */
    std::optional<fs::path> recordedPlace (const fs::path& info, const fs::path& topFolder)
    {
        struct stat status
        {
        };
        if (::lstat (info.c_str(), &status) != 0 || ! S_ISREG (status.st_mode))
            return std::nullopt;
        auto text = readRegularFile (info, largestRecord);
        if (! text)
            return std::nullopt;

        std::istringstream lines (*text);
        std::string line;
        if (! std::getline (lines, line) || line != "[Trash Info]")
            return std::nullopt;
        std::optional<std::string> path;
        while (std::getline (lines, line))
        {
            if (line.starts_with ("["))
                break; // another group: its keys are not the record's
            if (! line.starts_with ("Path="))
                continue;
            if (path)
                return std::nullopt; // two places: neither can be trusted
            path = percentDecoded (std::string_view (line).substr (5));
            if (! path || path->empty())
                return std::nullopt;
        }
        if (! path)
            return std::nullopt;

        fs::path place (*path);
        if (place.is_absolute())
            return place;
        if (topFolder.empty())
            return std::nullopt;
        return topFolder / place;
    }

    /** A place with "." or ".." among its parts, or none at all, could point anywhere. */
    bool plainPlace (const fs::path& place)
    {
        if (! place.is_absolute() || ! place.has_filename())
            return false;
        return std::none_of (place.begin(), place.end(), [] (const fs::path& part) { return part == "." || part == ".."; });
    }

    /** The topmost folder above the item on the same file system: where a mount's trash lives. */
    fs::path mountTop (const fs::path& item)
    {
        auto folder = item.parent_path();
        struct stat status
        {
        };
        if (::stat (folder.c_str(), &status) != 0)
            return {};
        while (folder.has_parent_path() && folder.parent_path() != folder)
        {
            struct stat above
            {
            };
            if (::stat (folder.parent_path().c_str(), &above) != 0 || above.st_dev != status.st_dev)
                break;
            folder = folder.parent_path();
        }
        return folder;
    }

    /** The trash folders an item may go to, as GIO chooses: the home trash, or one at the top of the item's mount. */
    std::vector<TrashFolder> candidateTrashes (const fs::path& item)
    {
        std::vector<TrashFolder> trashes{{fs::path (g_get_user_data_dir()) / "Trash", {}}};
        if (auto top = mountTop (item); ! top.empty())
        {
            const auto uid = std::to_string (::getuid());
            trashes.push_back ({top / ".Trash" / uid, top});
            trashes.push_back ({top / (".Trash-" + uid), top});
        }
        return trashes;
    }

    std::set<std::string> recordNames (const TrashFolder& trash)
    {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator (trash.folder / "info", error))
            if (entry.path().extension() == ".trashinfo")
                names.insert (entry.path().filename().string());
        return names;
    }

    /** The record that appeared in one of the trashes since the snapshot and names the item. */
    std::optional<TrashRecord> newRecord (const fs::path& item, const std::vector<TrashFolder>& trashes,
                                          const std::vector<std::set<std::string>>& before)
    {
        for (size_t i = 0; i < trashes.size(); ++i)
            for (const auto& name : recordNames (trashes[i]))
            {
                if (before[i].contains (name))
                    continue;
                auto info = trashes[i].folder / "info" / name;
                if (recordedPlace (info, trashes[i].topFolder) == item)
                    return TrashRecord{item, info, trashes[i].folder / "files" / fs::path (name).stem(), trashes[i].topFolder};
            }
        return std::nullopt;
    }

    std::string systemText (int error)
    {
        return std::strerror (error);
    }

    RestoreOutcome refused (const fs::path& place, std::string reason)
    {
        return {RestoreOutcome::Kind::refused, place, Failure{std::move (reason)}};
    }

    /** Moves without replacing: the exclusive rename, else the name taken exclusively first (see PartialFile). */
    RestoreOutcome moveWithoutReplacing (const fs::path& item, const fs::path& place)
    {
        const auto taken = RestoreOutcome{RestoreOutcome::Kind::placeTaken, place, std::nullopt};
        const auto restored = RestoreOutcome{RestoreOutcome::Kind::restored, place, std::nullopt};
        if (::renameat2 (AT_FDCWD, item.c_str(), AT_FDCWD, place.c_str(), RENAME_NOREPLACE) == 0)
            return restored;
        if (errno == EEXIST || errno == ENOTEMPTY)
            return taken;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return refused (place, systemText (errno));

        struct stat status
        {
        };
        if (::lstat (item.c_str(), &status) != 0)
            return refused (place, notInTrash);
        if (S_ISDIR (status.st_mode))
        {
            // An empty folder made exclusively holds the name; a rename may replace only that.
            if (::mkdir (place.c_str(), 0700) != 0)
                return errno == EEXIST ? taken : refused (place, systemText (errno));
            if (::rename (item.c_str(), place.c_str()) != 0)
            {
                const auto error = errno;
                ::rmdir (place.c_str());
                return error == ENOTEMPTY || error == EEXIST ? taken : refused (place, systemText (error));
            }
            return restored;
        }
        if (::link (item.c_str(), place.c_str()) != 0)
            return errno == EEXIST ? taken : refused (place, systemText (errno));
        ::unlink (item.c_str());
        return restored;
    }

    /** The longest leading part of the path that exists. */
    fs::path existingPart (fs::path path)
    {
        std::error_code error;
        while (! fs::exists (fs::symlink_status (path, error)) && path.has_parent_path() && path.parent_path() != path)
            path = path.parent_path();
        return path;
    }

    bool reachedWithoutLinks (const fs::path& folder)
    {
        std::error_code error;
        auto resolved = fs::canonical (folder, error);
        return ! error && resolved == folder;
    }

    bool allowed (const fs::path& folder, const std::vector<fs::path>& allowedFolders)
    {
        return std::any_of (allowedFolders.begin(), allowedFolders.end(),
                            [&] (const fs::path& allowedFolder) { return allowedFolder.lexically_normal() == folder; });
    }
} // namespace

TrashOutcome moveToTrash (const std::vector<fs::path>& items)
{
    TrashOutcome outcome;

    for (const auto& item : items)
    {
        // The records there before the move: the new one is this item's.
        const auto trashes = candidateTrashes (item);
        std::vector<std::set<std::string>> before;
        for (const auto& trash : trashes)
            before.push_back (recordNames (trash));

        std::unique_ptr<GFile, ObjectUnref> file (g_file_new_for_path (item.c_str()));
        GError* rawError = nullptr;
        if (g_file_trash (file.get(), nullptr, &rawError))
        {
            if (auto record = newRecord (item.lexically_normal(), trashes, before))
                outcome.moved.push_back (std::move (*record));
            continue;
        }

        std::unique_ptr<GError, ErrorFree> error (rawError);
        if (error == nullptr || error->message == nullptr || *error->message == '\0')
            continue; // a failure without a text says nothing the second scan will not show

        if (outcome.failure)
            outcome.failure->reason += "\n" + std::string (error->message);
        else
            outcome.failure = Failure{error->message};
    }
    return outcome;
}

RestoreOutcome restoreFromTrash (const TrashRecord& record, const std::vector<fs::path>& allowedFolders)
{
    auto place = recordedPlace (record.info, record.topFolder);
    if (! place)
        return refused (record.original, unreadableRecord);
    if (! plainPlace (*place) || ! allowed (place->parent_path(), allowedFolders))
        return refused (*place, outsideRecord);
    if (*place != record.original.lexically_normal())
        return refused (*place, otherPlaceRecord);

    struct stat status
    {
    };
    if (::lstat (record.item.c_str(), &status) != 0 || S_ISLNK (status.st_mode))
        return refused (*place, notInTrash);

    // The folder may have gone with its last bundle; it comes back, but not through a link: the
    // part that is there is looked at before anything is made below it, and the whole after.
    const auto folder = place->parent_path();
    if (! reachedWithoutLinks (existingPart (folder)))
        return refused (*place, throughLink);
    std::error_code error;
    fs::create_directories (folder, error);
    if (error)
        return refused (*place, error.message());
    if (! reachedWithoutLinks (folder))
        return refused (*place, throughLink);

    auto outcome = moveWithoutReplacing (record.item, *place);
    if (outcome.kind == RestoreOutcome::Kind::restored)
        ::unlink (record.info.c_str()); // a record left behind only shows a stale entry in the desktop's Trash
    return outcome;
}
} // namespace tsh
