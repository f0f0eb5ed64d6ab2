// Versions: one to four decimal parts or nothing; "newer" is a strict order on what parses and
// false whenever either side does not.
#include "FuzzInput.h"
#include "records/ProductVersion.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace tsh;
    auto [a, b] = fuzz::split (fuzz::text (data, size));

    auto parts = ProductVersion::components (a);
    if (parts)
    {
        fuzz::require (! a.empty() && a.front() != '.' && a.back() != '.', "a version starts and ends with a digit");
        for (auto part : *parts)
            fuzz::require (part >= 0, "no part is negative");
    }

    auto ab = ProductVersion::newer (a, b);
    auto ba = ProductVersion::newer (b, a);
    fuzz::require (! (ab && ba), "newer is asymmetric");
    fuzz::require (! ProductVersion::newer (a, a), "no version is newer than itself");
    if (ab)
        fuzz::require (parts && ProductVersion::components (b), "newer holds only between versions that parse");
    return 0;
}
