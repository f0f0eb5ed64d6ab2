/*
 * Records partial files as symbolic links in a ledger folder, so that what a killed run left can
 * be found and removed. Constructing a ledger clears the leftovers, then publishes its folder
 * through a pointer guarded by a mutex; until it is destroyed, enter() adds links there. With no
 * ledger, enter() returns an empty path, which leave() accepts as nothing to do.
 */
#include "PartialFileLedger.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <random>
#include <system_error>

namespace tsh
{
namespace
{
    std::mutex ledgerMutex;
    // Points into the ledger object itself, so it is read and changed only under ledgerMutex.
    const std::filesystem::path* ledgerFolder = nullptr; // the process's ledger, while one exists

    std::string entryName()
    {
        // Shared by all calls; enter() calls this with ledgerMutex held, so they take turns.
        static std::random_device random;
        return "entry-" + std::to_string (random()) + "-" + std::to_string (random());
    }

    /** Removes a hidden file an entry names, if it is still a regular file of a partial name. */
    void removeNamedPartial (const std::filesystem::path& entry)
    {
        std::error_code error;
        auto target = std::filesystem::read_symlink (entry, error);
        if (error || ! target.is_absolute() || ! PartialFileLedger::isPartialName (target.filename().string()))
            return;
        struct stat info; // filled by lstat
        // lstat() does not follow a link now standing at the target's name, so such a link is left
        // alone.
        if (::lstat (target.c_str(), &info) == 0 && S_ISREG (info.st_mode))
            ::unlink (target.c_str());
    }
} // namespace

PartialFileLedger::PartialFileLedger (std::filesystem::path where)
    : folder (std::move (where))
{
    std::error_code error;
    std::filesystem::create_directories (folder, error);
    ::chmod (folder.c_str(), 0700);
    // Runs before the folder is published, so no entry made through this ledger is taken for a
    // leftover.
    removeLeftovers();

    std::scoped_lock lock (ledgerMutex);
    ledgerFolder = &folder;
}

PartialFileLedger::~PartialFileLedger()
{
    std::scoped_lock lock (ledgerMutex);
    // A ledger constructed later may have taken the place; its pointer must stay.
    if (ledgerFolder == &folder)
        ledgerFolder = nullptr;
}

std::filesystem::path PartialFileLedger::standardFolder()
{
    std::filesystem::path base;
    if (auto* state = std::getenv ("XDG_STATE_HOME"); state != nullptr && *state == '/')
        base = state;
    else if (auto* home = std::getenv ("HOME"); home != nullptr && *home != '\0')
        base = std::filesystem::path (home) / ".local" / "state";
    else
        base = std::filesystem::temp_directory_path();
    return base / "tindle-sounds-hub" / "partial-files";
}

std::filesystem::path PartialFileLedger::enter (const std::filesystem::path& hidden)
{
    std::scoped_lock lock (ledgerMutex);
    if (ledgerFolder == nullptr)
        return {};
    std::error_code error;
    // A link's relative target would be resolved from the ledger folder, and removeNamedPartial()
    // refuses one.
    auto target = std::filesystem::absolute (hidden, error);
    auto entry = *ledgerFolder / entryName();
    if (error || ::symlink (target.c_str(), entry.c_str()) != 0)
        return {}; // unrecorded: the file is still removed when it goes, only a kill would leave it
    return entry;
}

void PartialFileLedger::leave (const std::filesystem::path& entry)
{
    if (! entry.empty())
        ::unlink (entry.c_str());
}

bool PartialFileLedger::isPartialName (const std::string& name)
{
    auto mark = name.rfind (".part-");
    if (name.size() < 2 || name.front() != '.' || mark == std::string::npos || mark == 0)
        return false;
    // In ".kick.wav.part-123" the mark is at 9, so the number starts at 15: "123". A bare
    // ".part-123" has its mark at 0 and is refused above.
    auto number = std::string_view (name).substr (mark + 6);
    return ! number.empty() && std::all_of (number.begin(), number.end(), [] (char c) { return c >= '0' && c <= '9'; });
}

void PartialFileLedger::removeLeftovers() const
{
    std::error_code error;
    for (std::filesystem::directory_iterator it (folder, error), end; ! error && it != end; it.increment (error))
    {
        if (! it->path().filename().string().starts_with ("entry-"))
            continue;
        // The file goes before its entry: the other way round, a kill between the two would leave
        // it unrecorded.
        removeNamedPartial (it->path());
        ::unlink (it->path().c_str());
    }
}
} // namespace tsh
