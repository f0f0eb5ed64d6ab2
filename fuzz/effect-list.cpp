// The list of verified effect releases: any document is accepted whole, every entry as written, or
// refused with a reason; never a list that lost or changed an entry.
#include "FuzzInput.h"
#include "delivery/EffectDownload.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace tsh;
    auto document = fuzz::bytes (data, size);
    auto verdict = EffectDownload::check (document);
    fuzz::require (verdict.ok() || ! verdict.failure().reason.empty(), "a list is accepted, or refused with a reason");
    if (! verdict.ok())
        return 0;

    auto json = nlohmann::json::parse (document.begin(), document.end(), nullptr, false);
    fuzz::require (json.is_array() && json.size() == verdict.value().size(), "an accepted list keeps every entry");
    for (size_t i = 0; i < json.size(); ++i)
    {
        const auto& entry = verdict.value()[i];
        const auto& item = json[i];
        fuzz::require (entry.product == item["product"] && entry.archive == item["archive"] &&
                           entry.archiveSHA256 == item["archiveSHA256"] && entry.packageSHA256 == item["packageSHA256"],
                       "an entry is read as written");
        auto executable = item.find ("bundleExecutableSHA256");
        fuzz::require (entry.bundleExecutableSHA256.has_value() == (executable != item.end() && ! executable->is_null()),
                       "an optional digest is present exactly when written");
    }
    return 0;
}
