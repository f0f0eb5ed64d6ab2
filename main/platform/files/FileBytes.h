#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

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

/** The bytes of a file, or why it was not read. */
struct FileRead
{
    std::optional<std::string> bytes;
    std::error_code error; // no_such_file_or_directory for a missing file, file_too_large, invalid_argument
                           // for anything but a regular file, is_a_directory, or what the kernel answered

    bool missing() const { return error == std::errc::no_such_file_or_directory; }
};

/** readRegularFile(), telling why a file was not read: a caller may treat a missing file unlike an unreadable one. */
FileRead readRegularFileExplained (const std::filesystem::path&, size_t largest = anySize);

/** readRegularFile() for a path relative to an open folder (a descriptor; AT_FDCWD for the working folder). */
std::optional<std::string> readRegularFileAt (int folder, const std::filesystem::path&, size_t largest = anySize);
} // namespace tsh
