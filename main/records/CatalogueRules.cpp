/*
 * Turns the bytes of a catalogue into products and decides whether the set is acceptable. Both
 * entry points go through decodeArray, which reports the first malformed product as a failure.
 * checkCatalogue puts a size limit before it and the duplicate and field rules after it, while
 * decodeProducts applies no such rules and drops the reason for a failure.
 */
#include "CatalogueRules.h"
#include "JsonFields.h"

#include <nlohmann/json.hpp>

#include <unordered_set>

namespace tsh
{
namespace
{
    using json = nlohmann::json;

    bool isValidId (std::string_view id)
    {
        auto lowerOrDigit = [] (char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };

        if (id.empty() || ! lowerOrDigit (id.front()))
            return false;

        // The front was tested above because a hyphen is allowed only after it: "a-1" passes, "-a"
        // does not.
        for (auto c : id)
            if (! lowerOrDigit (c) && c != '-')
                return false;

        return true;
    }

    std::string describe (size_t index, const Product& product)
    {
        // Positions are counted from one, so index 0 with id ab reads: product 1 ("ab"). dump()
        // adds the quotes and escapes; it would throw on invalid UTF-8, which the JSON parser has
        // already refused.
        return "product " + std::to_string (index + 1) + " (" + json (product.id).dump() + ")";
    }

    CatalogueVerdict reject (std::string why)
    {
        return Failure{std::move (why)};
    }

    // Decodes without exceptions on the common path: a malformed product is reported, not thrown.
    ValueOrFailure<Product> decodeProduct (const json& item)
    {
        Product product;
        if (auto fault = readRequiredStrings (item, {{"id", &product.id},
                                                     {"name", &product.name},
                                                     {"category", &product.category},
                                                     {"bundle", &product.bundle},
                                                     {"alias", &product.alias}}))
            return std::move (*fault);
        return product;
    }

    CatalogueVerdict decodeArray (std::span<const char> document)
    {
        return decodeJsonArray<Product> (document, decodeProduct,
                                         [] (size_t index, const json&) { return "product " + std::to_string (index + 1); });
    }
} // namespace

CatalogueVerdict checkCatalogue (std::span<const char> document)
{
    // Tested before parsing, so an oversized document costs no decoding; exactly
    // maximumCatalogueSize bytes still pass.
    if (document.size() > maximumCatalogueSize)
        return reject ("the document is " + std::to_string (document.size()) + " bytes, more than " +
                       std::to_string (maximumCatalogueSize));

    auto decoded = decodeArray (document);
    if (! decoded.ok())
        return decoded;

    const auto& products = decoded.value();
    if (products.empty())
        return reject ("the catalogue is empty");

    // The views point into the strings held by decoded, so the products must not change while this
    // set is in use.
    std::unordered_set<std::string_view> ids;
    for (size_t i = 0; i < products.size(); ++i)
        if (! ids.insert (products[i].id).second)
            return reject (describe (i, products[i]) + ": id " + json (products[i].id).dump() + " appears twice");

    // A second pass, so a duplicate id anywhere is reported before an empty name in an earlier
    // product. Empty bundle and alias texts are accepted.
    for (size_t i = 0; i < products.size(); ++i)
    {
        const auto& product = products[i];

        if (product.name.empty())
            return reject (describe (i, product) + ": name must not be empty");
        if (product.category.empty())
            return reject (describe (i, product) + ": category must not be empty");
        if (! isValidId (product.id))
            return reject (describe (i, product) + ": id " + json (product.id).dump() + " must match ^[a-z0-9][a-z0-9-]*$");
    }

    return decoded;
}

std::optional<std::vector<Product>> decodeProducts (std::span<const char> document)
{
    return decodeArray (document).release();
}
} // namespace tsh
