/*
 * Table-driven checks of how dotted version strings become four numbers and how two versions are
 * ordered. Both tests walk a local table and name the row's strings in the failure message, so one
 * failing row does not hide the others. Ordering is expected to rest on the parsed numbers, so
 * text that yields no components is never newer.
 */
#include "records/ProductVersion.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace tsh
{
namespace
{
    using Components = std::optional<std::array<std::int64_t, 4>>;

    struct ComponentsCase
    {
        const char* version;
        Components expected;
    };

    TEST (ProductVersion, ComponentsParsesOneToFourDecimalParts)
    {
        // Missing parts count as zero, so "2" gives {2, 0, 0, 0}. The largest std::int64_t still
        // parses, while one more gives no value instead of wrapping round.
        const ComponentsCase cases[] = {
            {"2", std::array<std::int64_t, 4>{2, 0, 0, 0}},
            {"3.1", std::array<std::int64_t, 4>{3, 1, 0, 0}},
            {"1.2.3.4", std::array<std::int64_t, 4>{1, 2, 3, 4}},
            {"01.002", std::array<std::int64_t, 4>{1, 2, 0, 0}},
            {"9223372036854775807", std::array<std::int64_t, 4>{9223372036854775807, 0, 0, 0}},
            {"1.2.3.4.5", std::nullopt},
            {"", std::nullopt},
            {"1.", std::nullopt},
            {".1", std::nullopt},
            {"1..2", std::nullopt},
            {"1.2b", std::nullopt},
            {" 1.2", std::nullopt},
            {"1.2 ", std::nullopt},
            {"-1", std::nullopt},
            {"+1", std::nullopt},
            {"99999999999999999999", std::nullopt},
            {"9223372036854775808", std::nullopt},
            {"1.\xd9\xa3", std::nullopt}, // a non-ASCII digit
        };

        for (const auto& c : cases)
            EXPECT_EQ (ProductVersion::components (c.version), c.expected) << "version \"" << c.version << "\"";
    }

    TEST (ProductVersion, NewerComparesNumericallyAndNeedsBothToParse)
    {
        struct Case
        {
            const char* a;
            const char* b;
            bool newer;
        };
        // 10 beats 9 in "1.10" against "1.9", where comparing text would say the opposite. "1.2"
        // and "1.2.0" are equal, so neither is newer.
        const Case cases[] = {
            {"1.10", "1.9", true},   {"1.9", "1.10", false},    {"2", "1.99.99.99", true}, {"1.2", "1.2.0", false},
            {"1.2.0", "1.2", false}, {"1.2", "1.2.0.0", false}, {"1.2", "1.2.1", false},   {"1.2.1", "1.2", true},
            {"abc", "1.0", false},   {"1.0", "abc", false},     {"", "", false},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ProductVersion::newer (c.a, c.b), c.newer) << c.a << " newer than " << c.b;
    }
} // namespace
} // namespace tsh
