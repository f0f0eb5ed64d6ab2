#pragma once

#include <string>
#include <string_view>

namespace tsh
{
/** Lower-cases ASCII letters only, as host names and header values are compared. */
inline std::string asciiLowercase (std::string_view text)
{
    std::string result (text);
    for (auto& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
    return result;
}
} // namespace tsh
