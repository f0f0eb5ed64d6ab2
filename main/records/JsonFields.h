#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tsh
{
/**
    Copies required string fields of a JSON object; on the first missing key or non-string value
    it says which in `why` and returns false. Decoders use it to report faults instead of throwing.
*/
inline bool readRequiredStrings (const nlohmann::json& item, std::initializer_list<std::pair<const char*, std::string*>> fields,
                                 std::string& why)
{
    for (auto [key, field] : fields)
    {
        auto found = item.find (key);
        if (found == item.end())
        {
            why = std::string ("lacks the key \"") + key + "\"";
            return false;
        }
        if (! found->is_string())
        {
            why = std::string ("has a non-string \"") + key + "\"";
            return false;
        }
        *field = found->get_ref<const std::string&>();
    }
    return true;
}

/**
    Decodes a document that must be a JSON array of objects, item by item, without exceptions.
    `decodeItem (object, why)` gives an item or no value with its fault in `why`; on the first
    fault, `why` is `nameItem (index, element)` followed by a space and that fault.
*/
template <typename Item, typename DecodeItem, typename NameItem>
std::optional<std::vector<Item>> decodeJsonArray (std::span<const char> document, DecodeItem decodeItem, NameItem nameItem,
                                                  std::string& why)
{
    auto parsed = nlohmann::json::parse (document.begin(), document.end(), nullptr, false);
    if (parsed.is_discarded())
    {
        why = "the document is not valid JSON";
        return std::nullopt;
    }
    if (! parsed.is_array())
    {
        why = "the document is not a JSON array";
        return std::nullopt;
    }

    std::vector<Item> items;
    items.reserve (parsed.size());
    for (size_t i = 0; i < parsed.size(); ++i)
    {
        std::string itemWhy;
        std::optional<Item> item;
        if (! parsed[i].is_object())
            itemWhy = "is not an object";
        else
            item = decodeItem (parsed[i], itemWhy);
        if (! item)
        {
            why = nameItem (i, parsed[i]) + " " + itemWhy;
            return std::nullopt;
        }
        items.push_back (std::move (*item));
    }
    return items;
}
} // namespace tsh
