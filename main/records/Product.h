#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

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

namespace ProductTypes
{
    inline constexpr std::array<ProductType, 4> allCases{ProductType::all, ProductType::instruments, ProductType::effects,
                                                         ProductType::software};

    std::string_view rawValue (ProductType);
    std::optional<ProductType> fromRawValue (std::string_view);
} // namespace ProductTypes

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
