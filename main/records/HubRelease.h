#pragma once

#include "platform/Url.h"

#include <string>

namespace tsh
{
/** A published Hub installer. */
struct HubRelease
{
    /** The key of the Hub's own download among the transfers and in the download status. */
    static constexpr const char* transferID = "tindle-sounds-hub";

    std::string version;
    Url url;

    bool operator== (const HubRelease&) const = default;
};
} // namespace tsh
