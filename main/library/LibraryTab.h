#pragma once

#include <array>
#include <string_view>

namespace tsh
{
/** Which page the library window shows; the raw values are also the tab buttons' texts. */
enum class LibraryTab
{
    library,
    games
};

namespace LibraryTabs
{
    inline constexpr std::array<LibraryTab, 2> allCases{LibraryTab::library, LibraryTab::games};

    constexpr std::string_view rawValue (LibraryTab tab)
    {
        return tab == LibraryTab::library ? "Library" : "Games";
    }
} // namespace LibraryTabs
} // namespace tsh
