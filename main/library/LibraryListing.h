#pragma once

#include "LibraryState.h"
#include "records/Product.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsh
{
/** Shown instead of the table's rows when nothing passes the filters. */
inline constexpr const char* noMatchingAppsText = "No apps match the current filters.";

/** The label of a product type in the plural ("Instruments", "Effects", "Software"). */
std::string_view pluralLabel (ProductType);

/**
    The products the table shows, in catalogue order: of the chosen type, matching the search in
    name, category or plural type label (case-insensitive), and passing the filter.
*/
std::vector<Product> filteredProducts (const LibraryState&, ProductType, std::string_view hostArchitecture);

/** One block of the table: an optional type heading followed by its products. */
struct TableSection
{
    std::optional<std::string> heading;
    std::vector<Product> products;

    bool operator== (const TableSection&) const = default;
};

/** What the table shows below its headings: the empty-state text, or the sections. */
struct TableBody
{
    std::optional<std::string> emptyText;
    std::vector<TableSection> sections;

    bool operator== (const TableBody&) const = default;
};

/** Flat, or grouped into instruments, effects and software with no empty group. */
TableBody tableBody (std::vector<Product> filtered, bool groupByType);
} // namespace tsh
