#pragma once

#include "FileDescriptor.h"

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

private:
    PartialFile (FileDescriptor, std::filesystem::path hidden, std::filesystem::path destination);

    FileDescriptor fd;
    std::filesystem::path hidden, destination;
    std::filesystem::path ledgerEntry; // empty when no ledger records
};
} // namespace tsh
