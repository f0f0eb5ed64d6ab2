#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tsh
{
/** The library's filter picker; the raw values are also the picker's texts. */
enum class LibraryFilter
{
    allApps,   // every product
    installed, // products with an installed version
    updates    // installed products with a newer installer for this computer
};

namespace LibraryFilters
{
    inline constexpr std::array<LibraryFilter, 3> allCases{LibraryFilter::allApps, LibraryFilter::installed,
                                                           LibraryFilter::updates};

    constexpr std::string_view rawValue (LibraryFilter filter)
    {
        switch (filter)
        {
            case LibraryFilter::allApps:
                return "All apps";
            case LibraryFilter::installed:
                return "Installed";
            case LibraryFilter::updates:
                return "Updates";
        }
        return {};
    }

    /** The filter with exactly this text; no value for any other. */
    constexpr std::optional<LibraryFilter> fromRawValue (std::string_view text)
    {
        for (auto filter : allCases)
            if (rawValue (filter) == text)
                return filter;
        return std::nullopt;
    }
} // namespace LibraryFilters
} // namespace tsh
