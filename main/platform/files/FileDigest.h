#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace tsh
{
/** A file's SHA-256 as 64 lower-case hexadecimal digits, or the error that stopped reading it. */
struct FileDigest
{
    std::optional<std::string> hex;
    std::error_code error;

    bool ok() const { return hex.has_value(); }
};

/**
    Hashes a whole regular file, read front to back in large blocks. Anything else cannot be read:
    a folder gives is_a_directory; a pipe, device or socket gives invalid_argument at once, without
    waiting for a writer. (Mapping the file was measured at half the speed of reading on virtual
    machines, where every page fault is costly, and a mapped file that shrinks while it is hashed
    kills the process; reading has neither problem.)
*/
FileDigest sha256OfFile (const std::filesystem::path&);

/**
    Hashes many files as sha256OfFile() does each, on every core, and several at a time on each
    core where the processor's SHA instructions allow it. The digests come in the order of the files.
*/
std::vector<FileDigest> sha256OfFiles (std::span<const std::filesystem::path>);

/** The SHA-256 of bytes in memory, in the same form. */
std::string sha256Hex (const void* data, size_t size);
} // namespace tsh
