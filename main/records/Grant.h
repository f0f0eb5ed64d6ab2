#pragma once

#include "platform/network/Url.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tsh
{
/** The site's permission to download one file for one product. */
struct Grant
{
    std::string product;
    std::string kind;
    std::string version;
    std::optional<std::string> architecture;
    Url url;

    bool operator== (const Grant& other) const
    {
        return product == other.product && kind == other.kind && version == other.version && architecture == other.architecture &&
               url == other.url;
    }
};

/** The signed-in account's library as the site reports it. */
struct AccountLibrary
{
    std::string account;
    Url logout;
    std::vector<Grant> grants;

    bool operator== (const AccountLibrary&) const = default;
};

/** Strict decoders: a missing key, a value of the wrong type or a URL that does not parse fails the whole value. */
std::optional<Grant> decodeGrant (const nlohmann::json&);
std::optional<AccountLibrary> decodeAccountLibrary (const nlohmann::json&);

/** Decodes the text of an answer; no value when it is not exactly one valid JSON object. */
std::optional<AccountLibrary> parseAccountLibrary (std::string_view text);
} // namespace tsh
