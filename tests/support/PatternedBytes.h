#pragma once

#include <cstddef>
#include <string>

namespace tsh::test
{
/** Bytes of the given size that repeat nowhere nearby, different for each seed: data a digest cannot get right by chance. */
inline std::string patternedBytes (size_t size, unsigned seed)
{
    std::string bytes (size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char> ((i * 2654435761u + seed) >> 13);
    return bytes;
}
} // namespace tsh::test
