// The site's account library and its grants: strict decoding of any answer, never a partial
// library; what decodes keeps every URL exactly as the site wrote it.
#include "FuzzInput.h"
#include "records/Grant.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace tsh;
    auto text = fuzz::text (data, size);

    auto library = parseAccountLibrary (text);
    auto json = nlohmann::json::parse (text, nullptr, false);

    if (library)
    {
        fuzz::require (json.is_object() && json["grants"].is_array(), "a library is an object with a list of grants");
        fuzz::require (library->grants.size() == json["grants"].size(), "a library keeps every grant or none");
        fuzz::require (library->logout.text() == json["logout"].get<std::string>(), "the logout link is the site's text");
        for (size_t i = 0; i < library->grants.size(); ++i)
            fuzz::require (library->grants[i].url.text() == json["grants"][i]["url"].get<std::string>(),
                           "a grant's link is the site's text");
    }

    // A grant on its own, and each item of a list, as the library decodes them.
    if (auto grant = decodeGrant (json))
        fuzz::require (json.is_object() && json["url"].is_string(), "a grant is an object with a link");
    if (json.is_array())
        for (const auto& item : json)
            decodeGrant (item);
    return 0;
}
