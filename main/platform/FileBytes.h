#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tsh
{
/** Reads a whole file; no value when it is not a readable file. */
std::optional<std::string> readFileBytes (const std::filesystem::path&);
} // namespace tsh
