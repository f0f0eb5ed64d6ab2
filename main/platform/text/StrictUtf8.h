#pragma once

#include <cstdint>
#include <string_view>

namespace tsh
{
/**
    Whether the bytes are UTF-8 as a strict decoder reads them: each character in its shortest
    form, no surrogate halves (U+D800 to U+DFFF), nothing above U+10FFFF, no stray continuation
    byte or cut-off sequence. A NUL is a character like any other: what follows it is checked too.
*/
constexpr bool strictUtf8 (std::string_view bytes)
{
    auto at = [&] (size_t i) { return static_cast<std::uint8_t> (bytes[i]); };
    for (size_t i = 0; i < bytes.size();)
    {
        const auto lead = at (i);
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // The length the lead byte announces, and the range its first continuation byte must fall
        // in: narrower ranges exclude the overlong forms, the surrogates and what lies above U+10FFFF.
        size_t length = 0;
        std::uint8_t low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false; // a continuation byte, an overlong two-byte lead (C0, C1), or F5 to FF
        if (bytes.size() - i < length || at (i + 1) < low || at (i + 1) > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if (at (i + k) < 0x80 || at (i + k) > 0xbf)
                return false;
        i += length;
    }
    return true;
}
} // namespace tsh
