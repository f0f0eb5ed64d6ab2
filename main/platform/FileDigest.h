#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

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
    Hashes a whole file. Regular files are memory-mapped (the pages come straight from the page
    cache, with no copy); anything that cannot be mapped is read in blocks instead.
*/
FileDigest sha256OfFile (const std::filesystem::path&);

/** The SHA-256 of bytes in memory, in the same form. */
std::string sha256Hex (const void* data, size_t size);
} // namespace tsh
