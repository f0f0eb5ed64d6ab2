#pragma once

#include "platform/threads/Failure.h"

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
    Copies required string fields of a JSON object. No value when every one was there; else the
    first missing key or non-string value. Decoders use it to report faults instead of throwing.
*/
inline std::optional<Failure> readRequiredStrings (const nlohmann::json& item,
                                                   std::initializer_list<std::pair<const char*, std::string*>> fields)
{
    for (auto [key, field] : fields)
    {
        auto found = item.find (key);
        if (found == item.end())
            return Failure{std::string ("lacks the key \"") + key + "\""};
        if (! found->is_string())
            return Failure{std::string ("has a non-string \"") + key + "\""};
        *field = found->get_ref<const std::string&>();
    }
    return std::nullopt;
}

/**
    Decodes a document that must be a JSON array of objects, item by item, without exceptions.
    `decodeItem (object)` gives an item or its fault; the first fault fails the whole document,
    its reason `nameItem (index, element)` followed by a space and that fault.
*/
template <typename Item, typename DecodeItem, typename NameItem>
ValueOrFailure<std::vector<Item>> decodeJsonArray (std::span<const char> document, DecodeItem decodeItem, NameItem nameItem)
{
    auto parsed = nlohmann::json::parse (document.begin(), document.end(), nullptr, false);
    if (parsed.is_discarded())
        return Failure{"the document is not valid JSON"};
    if (! parsed.is_array())
        return Failure{"the document is not a JSON array"};

    std::vector<Item> items;
    items.reserve (parsed.size());
    for (size_t i = 0; i < parsed.size(); ++i)
    {
        auto item = parsed[i].is_object() ? decodeItem (parsed[i]) : ValueOrFailure<Item> (Failure{"is not an object"});
        if (! item.ok())
            return Failure{nameItem (i, parsed[i]) + " " + item.failure().reason};
        items.push_back (std::move (item.value()));
    }
    return items;
}
} // namespace tsh
