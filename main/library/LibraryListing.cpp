/*
 * Turns the library's products into the content of its table in two steps. filteredProducts()
 * copies out the products that pass the type, the search text and the model's filter; tableBody()
 * makes of them one untitled section, a titled section for each type, or a text for the empty
 * table. Within a section the products keep the model's order.
 */
#include "LibraryListing.h"

#include <juce_core/juce_core.h>

namespace tsh
{
namespace
{
    bool contains (const std::string& text, const juce::String& search)
    {
        return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())).containsIgnoreCase (search);
    }

    bool matchesSearch (const Product& product, const juce::String& search)
    {
        // Part of a type's label finds all products of that type, whatever their names and
        // categories say.
        return search.isEmpty() || contains (product.name, search) || contains (product.category, search) ||
               contains (std::string (pluralLabel (product.type())), search);
    }

    bool passesFilter (const LibraryState& model, const Product& product, std::string_view hostArchitecture)
    {
        switch (model.filter.get())
        {
            case LibraryFilter::allApps:
                return true;
            case LibraryFilter::installed:
                return model.installed->contains (product.id);
            case LibraryFilter::updates:
                return model.update (product, hostArchitecture);
        }
        // Reached only by a value outside the enumeration; such a filter hides nothing.
        return true;
    }
} // namespace

std::string_view pluralLabel (ProductType type)
{
    // The raw values of the three real types are their plural labels.
    return rawValue (type);
}

std::vector<Product> filteredProducts (const LibraryState& model, ProductType type, std::string_view hostArchitecture)
{
    // Converted once for all products. The text is not trimmed, so a single space is a search too.
    const auto search = juce::String::fromUTF8 (model.search->data(), static_cast<int> (model.search->size()));

    std::vector<Product> kept;
    for (const auto& product : model.products.get())
    {
        if (type != ProductType::all && product.type() != type)
            continue;
        if (! matchesSearch (product, search))
            continue;
        if (! passesFilter (model, product, hostArchitecture))
            continue;
        kept.push_back (product);
    }
    return kept;
}

TableBody tableBody (std::vector<Product> filtered, bool groupByType)
{
    TableBody body;
    if (filtered.empty())
    {
        body.emptyText = noMatchingAppsText;
        return body;
    }

    if (! groupByType)
    {
        body.sections.push_back ({std::nullopt, std::move (filtered)});
        return body;
    }

    // This list sets the order of the sections, not the products' order: an effect followed by two
    // instruments gives a section of two instruments, then one of the effect, and none for
    // software.
    for (auto type : {ProductType::instruments, ProductType::effects, ProductType::software})
    {
        TableSection section{std::string (pluralLabel (type)), {}};
        for (const auto& product : filtered)
            if (product.type() == type)
                section.products.push_back (product);

        if (! section.products.empty())
            body.sections.push_back (std::move (section));
    }
    return body;
}
} // namespace tsh
