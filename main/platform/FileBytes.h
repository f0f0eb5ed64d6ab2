#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tsh
{
/** Reads a whole file; no value when it is not a readable file. */
std::optional<std::string> readFileBytes (const std::filesystem::path&);

/**
    Reads a whole regular file with one open, one size query and as few reads as it takes: for the
    many small files a scan reads. A folder, device or pipe is not read (a pipe with no writer
    would block); no value then, or when the file cannot be read.
*/
std::optional<std::string> readRegularFile (const std::filesystem::path&);

/** readRegularFile() for a path relative to an open folder (a descriptor; AT_FDCWD for the working folder). */
std::optional<std::string> readRegularFileAt (int folder, const std::filesystem::path&);
} // namespace tsh
