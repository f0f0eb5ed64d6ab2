// The catalogue's acceptance rules: any document is accepted or rejected with a reason, never
// half-read; an accepted catalogue, written out and read back as the stored copy is, is accepted
// again with the same products.
#include "FuzzInput.h"
#include "records/CatalogueRules.h"

#include <nlohmann/json.hpp>

#include <unordered_set>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace tsh;
    auto document = fuzz::bytes (data, size);

    auto verdict = checkCatalogue (document);
    fuzz::require (verdict.ok() || ! verdict.failure().reason.empty(), "a catalogue is accepted, or rejected with a reason");

    auto decoded = decodeProducts (document);
    if (! verdict.ok())
        return 0;

    fuzz::require (decoded && *decoded == verdict.value(), "acceptance decodes the products as they stand");
    fuzz::require (! verdict.value().empty(), "an accepted catalogue is not empty");

    std::unordered_set<std::string> ids;
    for (const auto& product : verdict.value())
    {
        fuzz::require (ids.insert (product.id).second, "ids are unique");
        fuzz::require (! product.name.empty() && ! product.category.empty(), "names and categories are not empty");
    }

    auto stored = nlohmann::json (verdict.value()).dump();
    auto reread = checkCatalogue (stored);
    fuzz::require (reread.ok() && reread.value() == verdict.value(), "a stored catalogue reads back the same");
    return 0;
}
