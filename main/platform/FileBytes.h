#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace tsh
{
/** Reads a whole file; no value when it is not a readable file. */
std::optional<std::string> readFileBytes (const std::filesystem::path&);

inline constexpr size_t anySize = std::numeric_limits<size_t>::max();

/**
    Reads a whole regular file with one open, one size query and as few reads as it takes: for the
    many small files a scan reads. A folder, device or pipe is not read (a pipe with no writer
    would block), nor a file of more than `largest` bytes, however it grows while it is read; no
    value then, or when the file cannot be read.
*/
std::optional<std::string> readRegularFile (const std::filesystem::path&, size_t largest = anySize);

/** readRegularFile() for a path relative to an open folder (a descriptor; AT_FDCWD for the working folder). */
std::optional<std::string> readRegularFileAt (int folder, const std::filesystem::path&, size_t largest = anySize);
} // namespace tsh
