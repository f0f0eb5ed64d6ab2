#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <utility>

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
} // namespace tsh
