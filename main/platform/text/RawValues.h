#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tsh
{
/** One case of an enum and its raw value: the text settings files store and pickers show. */
template <typename Enum>
struct RawValue
{
    Enum value;
    std::string_view raw;
};

template <typename Enum, size_t count>
using RawValueTable = std::array<RawValue<Enum>, count>;

/**
    An enum with raw values declares beside itself `constexpr RawValueTable<Enum, N> rawValueTable (Enum)`,
    its table in the order its picker lists the cases; the functions below find it by
    argument-dependent lookup, so one set of functions serves every such enum.
*/
template <typename Enum>
concept HasRawValues = std::is_enum_v<Enum> && requires (Enum value)
{
    rawValueTable (value);
};

template <HasRawValues Enum>
constexpr std::string_view rawValue (Enum value)
{
    for (const auto& entry : rawValueTable (value))
        if (entry.value == value)
            return entry.raw;
    return {};
}

/** The case with exactly this raw value; no value for any other text. */
template <HasRawValues Enum>
constexpr std::optional<Enum> fromRawValue (std::string_view text)
{
    for (const auto& entry : rawValueTable (Enum{}))
        if (entry.raw == text)
            return entry.value;
    return std::nullopt;
}

/** Every case, in the table's order. */
template <HasRawValues Enum>
constexpr auto allCases()
{
    constexpr auto table = rawValueTable (Enum{});
    std::array<Enum, table.size()> cases{};
    for (size_t i = 0; i < table.size(); ++i)
        cases[i] = table[i].value;
    return cases;
}

/** Every raw value, in the table's order: a picker's options. */
template <HasRawValues Enum>
std::vector<std::string> rawValueTexts()
{
    std::vector<std::string> texts;
    for (const auto& entry : rawValueTable (Enum{}))
        texts.emplace_back (entry.raw);
    return texts;
}
} // namespace tsh
