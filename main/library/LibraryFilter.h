#pragma once

#include "platform/text/RawValues.h"

namespace tsh
{
/** The library's filter picker; the raw values are also the picker's texts. */
enum class LibraryFilter
{
    allApps,   // every product
    installed, // products with an installed version
    updates    // installed products with a newer installer for this computer
};

constexpr RawValueTable<LibraryFilter, 3> rawValueTable (LibraryFilter)
{
    return {{
        {LibraryFilter::allApps, "All apps"},
        {LibraryFilter::installed, "Installed"},
        {LibraryFilter::updates, "Updates"},
    }};
}
} // namespace tsh
