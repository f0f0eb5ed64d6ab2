#pragma once

#include "../platform/Url.h"

#include <string>

namespace tsh
{
/** A published Hub installer. */
struct HubRelease
{
    std::string version;
    Url url;

    bool operator== (const HubRelease&) const = default;
};
} // namespace tsh
