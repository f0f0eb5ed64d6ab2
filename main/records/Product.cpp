/*
 * Converts products to and from JSON objects with the same five keys, and derives a product's type
 * from its category text.
 */
#include "Product.h"

#include <nlohmann/json.hpp>

namespace tsh
{
ProductType Product::type() const
{
    // The comparison is case-sensitive: "instrument" gives software. ProductType::all is never
    // returned.
    if (category == "Instrument")
        return ProductType::instruments;

    if (category == "Effect")
        return ProductType::effects;

    return ProductType::software;
}

void from_json (const nlohmann::json& json, Product& product)
{
    // at() and get<std::string>() throw for a missing key or a value of another type.
    product.id = json.at ("id").get<std::string>();
    // Fields are assigned one by one, so a throw here leaves the earlier ones already overwritten.
    product.name = json.at ("name").get<std::string>();
    product.category = json.at ("category").get<std::string>();
    product.bundle = json.at ("bundle").get<std::string>();
    product.alias = json.at ("alias").get<std::string>();
}

void to_json (nlohmann::json& json, const Product& product)
{
    json = {{"id", product.id},
            {"name", product.name},
            {"category", product.category},
            {"bundle", product.bundle},
            {"alias", product.alias}};
}
} // namespace tsh
