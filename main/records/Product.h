#pragma once

#include "platform/text/RawValues.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace tsh
{
/** What kind of product an entry is; the raw values are also the display texts. */
enum class ProductType
{
    all,
    instruments,
    effects,
    software
};

constexpr RawValueTable<ProductType, 4> rawValueTable (ProductType)
{
    return {{
        {ProductType::all, "All types"},
        {ProductType::instruments, "Instruments"},
        {ProductType::effects, "Effects"},
        {ProductType::software, "Software"},
    }};
}

/** One entry of the published catalogue. */
struct Product
{
    std::string id;
    std::string name;
    std::string category;
    std::string bundle;
    std::string alias;

    /** "Instrument" and "Effect", exactly; anything else is software. */
    ProductType type() const;

    bool operator== (const Product&) const = default;
};

/** Decodes one product object: all five keys required, all strings. Throws nlohmann::json errors otherwise. */
void from_json (const nlohmann::json&, Product&);
void to_json (nlohmann::json&, const Product&);
} // namespace tsh
