// tindle-hub-lint: checks a catalogue document with exactly the rules the program applies.
#include "library/CatalogueRules.h"
#include "platform/FileBytes.h"

#include <iostream>
#include <string_view>

namespace
{
constexpr int accepted = 0, rejected = 1, unusable = 2;

int usage()
{
    std::cerr << "usage: tindle-hub-lint CATALOGUE.json\n";
    return unusable;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2 || std::string_view (argv[1]).starts_with ("-"))
        return usage();

    const std::filesystem::path file (argv[1]);
    auto bytes = tsh::readFileBytes (file);
    if (! bytes)
    {
        std::cerr << "tindle-hub-lint: cannot read " << file.string() << "\n";
        return unusable;
    }

    auto verdict = tsh::checkCatalogue (*bytes);
    if (! verdict.accepted())
    {
        std::cout << "rejected: " << verdict.failure << "\n";
        return rejected;
    }

    std::cout << "accepted: " << verdict.products->size() << " products\n";
    return accepted;
}
