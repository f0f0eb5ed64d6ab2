#pragma once

#include <array>

namespace tsh
{
/** One column of the library table; the heading row and every product row use the same widths. */
struct TableColumn
{
    const char* heading;
    int width;
};

namespace TableColumns
{
    inline constexpr TableColumn product{"Product", 146};
    inline constexpr TableColumn installed{"Installed version", 90};
    inline constexpr TableColumn download{"Download", 100};
    inline constexpr TableColumn install{"Install / update", 100};
    inline constexpr TableColumn uninstall{"Uninstall", 73};

    inline constexpr std::array<TableColumn, 5> all{product, installed, download, install, uninstall};

    /** Space between cells of a row. */
    inline constexpr int spacing = 6;

    /** The left edge of the column at an index, from the row's left edge. */
    constexpr int left (size_t index)
    {
        int x = 0;
        for (size_t i = 0; i < index; ++i)
            x += all[i].width + spacing;
        return x;
    }

    /** The width of a whole row of cells. */
    inline constexpr int rowWidth = left (all.size() - 1) + all.back().width;
} // namespace TableColumns
} // namespace tsh
