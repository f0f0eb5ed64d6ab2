#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tsh
{
/**
    The uncompressed size that a zip archive's central directory declares for the member of this
    exact name (the largest, should the name come more than once); no value when the archive has
    no readable central directory or no such member. Reads only the archive's directory, never its
    data: the size bounds what unpacking the member may write, whatever its compressed data holds.
*/
std::optional<uint64_t> declaredMemberSize (const std::filesystem::path& archive, std::string_view member);
} // namespace tsh
