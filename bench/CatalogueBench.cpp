// Acceptance of a catalogue of about 1 MiB, against a plain parse of the same bytes by the same
// JSON library: the rules on top of parsing should cost little.
#include "BenchTiming.h"
#include "records/CatalogueRules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Builds a JSON array of made-up products whose compact dump is as long as fits in targetBytes, by
// overshooting and then trimming from the end. targetBytes must be at least 200, because the
// loop's subtraction is unsigned.
std::string makeCatalogue (size_t targetBytes)
{
    static const char* categories[] = {"Instrument", "Effect", "Application"};
    nlohmann::json products = nlohmann::json::array();
    std::string text = "[]";

    // The size tested is that of the last dump, refreshed only every 256 products because dumping
    // the whole array is costly. The loop can therefore run up to 255 products past the limit.
    for (size_t i = 0; text.size() < targetBytes - 200; ++i)
    {
        auto id = "product-" + std::to_string (i);
        // Pairs that each start with a string become a JSON object. Every fourth product has an
        // alias: 4 gets "Alias 4", 5 an empty string.
        products.push_back ({{"id", id},
                             {"name", "Product number " + std::to_string (i)},
                             {"category", categories[i % 3]},
                             {"bundle", "audio.tindle." + id},
                             {"alias", i % 4 == 0 ? "Alias " + std::to_string (i) : ""}});
        if (i % 256 == 0)
            text = products.dump();
    }
    while (products.dump().size() > targetBytes)
        products.erase (products.size() - 1);
    return products.dump();
}

} // namespace

int main (int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1, so the median has at least one
    // timing.
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 31;
    const auto document = makeCatalogue (tsh::maximumCatalogueSize);

    size_t products = 0;
    auto accept = 1000 * tsh::bench::medianMilliseconds (runs,
                                                         [&]
                                                         {
                                                             auto verdict = tsh::checkCatalogue (document);
                                                             // A rejected catalogue ends the run, so an early
                                                             // refusal is not timed as an acceptance.
                                                             if (! verdict.ok())
                                                                 std::abort();
                                                             products = verdict.value().size();
                                                         });
    auto parse = 1000 * tsh::bench::medianMilliseconds (runs,
                                                        [&]
                                                        {
                                                            auto parsed = nlohmann::json::parse (document);
                                                            if (! parsed.is_array())
                                                                std::abort();
                                                        });

    std::printf ("document: %zu bytes, %zu products, %d runs\n", document.size(), products, runs);
    std::printf ("acceptance: %.0f us median\n", accept);
    std::printf ("plain parse: %.0f us median\n", parse);
    // Lower is better: 6500 us against 5000 us gives 1.30, just at the goal.
    std::printf ("catalogue: ratio %.2f (goal 1.3)\n", accept / parse);
}
