#pragma once

#include <filesystem>
#include <string>

namespace tsh
{
/**
    The program's record of the hidden files it is writing (`PartialFile`), one link per file in a
    folder of its own, so that a run that was killed or lost its power leaves nothing behind for
    long: the next run's ledger removes what the last one left. While a ledger exists, every
    partial file of the process is entered in it; without one (tests, tools) nothing is recorded.
    One program at a time may keep a ledger in a folder (the single-instance lock sees to that).
*/
class PartialFileLedger
{
public:
    /** Removes the hidden files an earlier run left, then records this process's in the folder. */
    explicit PartialFileLedger (std::filesystem::path folder);
    ~PartialFileLedger();

    PartialFileLedger (const PartialFileLedger&) = delete;
    PartialFileLedger& operator= (const PartialFileLedger&) = delete;

    /** "$XDG_STATE_HOME/tindle-sounds-hub/partial-files", or under "~/.local/state" when that is unset. */
    static std::filesystem::path standardFolder();

    /**
        Enters a hidden file in the process's ledger, if there is one; returns the entry to give to
        `leave` once the file is gone or whole, or nothing when no ledger records.
    */
    static std::filesystem::path enter (const std::filesystem::path& hidden);
    static void leave (const std::filesystem::path& entry);

    /** Whether a name is one `PartialFile` gives: only such files are ever removed by the ledger. */
    static bool isPartialName (const std::string& fileName);

private:
    void removeLeftovers() const;

    std::filesystem::path folder;
};
} // namespace tsh
