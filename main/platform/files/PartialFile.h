#pragma once

#include "FileDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tsh
{
/**
    A file being written under a hidden name beside its destination (".name.part-N"). It takes the
    destination's name only when committed, and never replaces a file that is there by then;
    uncommitted, it is removed when it goes. So no incomplete file ever carries the final name.
    While the process keeps a `PartialFileLedger`, the file is entered in it until it is gone or
    whole, so that one left by a killed run is removed by the next.
*/
class PartialFile
{
public:
    /** Creates the hidden file; no value when the folder does not allow it. */
    static std::optional<PartialFile> besides (const std::filesystem::path& destination);

    /**
        Takes up a hidden file kept by keep(), to append to it; no value when it is gone or is not
        a plain file any more.
    */
    static std::optional<PartialFile> reopen (const std::filesystem::path& hidden, const std::filesystem::path& destination);

    PartialFile (PartialFile&&) noexcept;
    PartialFile& operator= (PartialFile&&) noexcept;
    ~PartialFile();

    /** Appends the bytes; false when they could not all be written. */
    bool write (std::string_view bytes);

    /**
        Syncs and closes the file, then gives it its destination's name; false when the bytes could
        not be made durable, the name could not be taken, or a file is there already. On every file
        system, including those without an exclusive rename. Nothing can be written afterwards.
    */
    bool commit();

    /** Empties the file, to write it again from its first byte; false when it could not be emptied. */
    bool restart();

    /** The bytes the file holds now. */
    std::int64_t size() const;

    /** Gives up the file without removing it, to be reopened later; its hidden name. */
    std::filesystem::path keep() &&;

private:
    PartialFile (FileDescriptor, std::filesystem::path hidden, std::filesystem::path destination);

    FileDescriptor fd;
    std::filesystem::path hidden, destination;
    std::filesystem::path ledgerEntry; // empty when no ledger records
};
} // namespace tsh
