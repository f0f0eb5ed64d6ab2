#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

// What every fuzz target shares: the input as text, and property checks that end the run like a
// crash, so that libFuzzer keeps the input that broke a rule just as it keeps one that crashed.

namespace tsh::fuzz
{
inline std::string_view text (const std::uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*> (data), size};
}

inline std::span<const char> bytes (const std::uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*> (data), size};
}

inline void require (bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf (stderr, "property broken: %s\n", property);
    std::abort();
}

/** Splits an input at its first NUL: two independent texts from one input (a base and a reference, two versions). */
inline std::pair<std::string_view, std::string_view> split (std::string_view input)
{
    auto nul = input.find ('\0');
    if (nul == std::string_view::npos)
        return {input, {}};
    return {input.substr (0, nul), input.substr (nul + 1)};
}
} // namespace tsh::fuzz
