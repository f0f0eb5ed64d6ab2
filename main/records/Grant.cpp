/*
 * Decodes the account library from JSON text without throwing on malformed input.
 * parseAccountLibrary parses the text and hands the value to decodeAccountLibrary, which passes
 * each element of the grants array to decodeGrant. Failure travels back up the same path as an
 * empty optional, without a reason.
 */
#include "Grant.h"

#include <nlohmann/json.hpp>

namespace tsh
{
namespace
{
    using json = nlohmann::json;

    std::optional<std::string> requiredString (const json& object, const char* key)
    {
        auto found = object.find (key);
        if (found == object.end() || ! found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    }

    std::optional<Url> requiredUrl (const json& object, const char* key)
    {
        auto text = requiredString (object, key);
        return text ? Url::parse (*text) : std::nullopt;
    }
} // namespace

std::optional<Grant> decodeGrant (const json& object)
{
    if (! object.is_object())
        return std::nullopt;

    auto product = requiredString (object, "product");
    auto kind = requiredString (object, "kind");
    auto version = requiredString (object, "version");
    auto url = requiredUrl (object, "url");

    // Only presence and type are checked for the three texts, so an empty version is accepted.
    if (! product || ! kind || ! version || ! url)
        return std::nullopt;

    std::optional<std::string> architecture;
    // A missing key and an explicit null both leave the architecture unset; a value such as 64
    // fails the grant.
    if (auto found = object.find ("architecture"); found != object.end() && ! found->is_null())
    {
        if (! found->is_string())
            return std::nullopt;
        architecture = found->get<std::string>();
    }

    return Grant{*product, *kind, *version, architecture, *url};
}

std::optional<AccountLibrary> decodeAccountLibrary (const json& object)
{
    if (! object.is_object())
        return std::nullopt;

    auto account = requiredString (object, "account");
    auto logout = requiredUrl (object, "logout");
    auto grants = object.find ("grants");

    if (! account || ! logout || grants == object.end() || ! grants->is_array())
        return std::nullopt;

    AccountLibrary library{*account, *logout, {}};
    for (const auto& item : *grants)
    {
        // One bad grant discards the whole library rather than shortening the list; an empty array
        // gives a library without grants.
        auto grant = decodeGrant (item);
        if (! grant)
            return std::nullopt;
        library.grants.push_back (std::move (*grant));
    }
    return library;
}

std::optional<AccountLibrary> parseAccountLibrary (std::string_view text)
{
    // The last argument turns parse exceptions off, so broken or empty text comes back as a
    // discarded value.
    auto parsed = json::parse (text, nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return decodeAccountLibrary (parsed);
}
} // namespace tsh
