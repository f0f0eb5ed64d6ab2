#pragma once

#include "platform/network/Url.h"

#include <string>

namespace tsh::fuzz
{
/**
    The URL written again from its parts, as another parser hands it on: without user
    information and with the port as a number.
*/
inline std::string recomposed (const Url& url)
{
    std::string text = url.scheme().empty() ? "" : url.scheme() + ":";
    if (url.hasAuthority())
        text += "//" + url.host() + (url.port() ? ":" + std::to_string (*url.port()) : "");
    text += url.rawPath();
    if (url.query())
        text += "?" + *url.query();
    if (url.fragment())
        text += "#" + *url.fragment();
    return text;
}
} // namespace tsh::fuzz
