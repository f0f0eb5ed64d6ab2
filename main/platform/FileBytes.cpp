/*
 * Copies a whole file into a string in binary mode; a folder is refused first, and an empty file
 * yields an empty string, not nullopt.
 */
#include "FileBytes.h"

#include <fstream>
#include <sstream>

namespace tsh
{
std::optional<std::string> readFileBytes (const std::filesystem::path& file)
{
    std::error_code error;
    if (std::filesystem::is_directory (file, error))
        return std::nullopt;

    std::ifstream in (file, std::ios::binary);
    if (! in)
        return std::nullopt;

    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move (bytes).str();
}
} // namespace tsh
