#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tsh::ProductVersion
{
/** A dotted version of one to four decimal parts, padded with zeros to four; no value if it does not parse. */
std::optional<std::array<std::int64_t, 4>> components (std::string_view version);

/** True only if both versions parse and the first is strictly greater. */
bool newer (std::string_view version, std::string_view than);
} // namespace tsh::ProductVersion
