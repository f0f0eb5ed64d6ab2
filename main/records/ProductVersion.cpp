/*
 * Splits dotted versions into four numbers and compares them as numbers rather than as text.
 */
#include "ProductVersion.h"

#include <charconv>

namespace tsh::ProductVersion
{
namespace
{
    std::optional<std::int64_t> parsePiece (std::string_view piece)
    {
        if (piece.empty())
            return std::nullopt;

        // from_chars would accept a leading minus, so anything but digits is refused first.
        for (auto c : piece)
            if (c < '0' || c > '9')
                return std::nullopt;

        std::int64_t value = 0;
        auto [end, error] = std::from_chars (piece.data(), piece.data() + piece.size(), value);

        // Digits alone can still overflow 64 bits, which from_chars reports as an error.
        if (error != std::errc() || end != piece.data() + piece.size())
            return std::nullopt;

        return value;
    }
} // namespace

std::optional<std::array<std::int64_t, 4>> components (std::string_view version)
{
    std::array<std::int64_t, 4> result{};
    size_t count = 0;

    for (size_t start = 0;;)
    {
        auto dot = version.find ('.', start);
        auto piece = version.substr (start, dot == std::string_view::npos ? std::string_view::npos : dot - start);

        // Reached with a fifth part, as in "1.2.3.4.5".
        if (count == result.size())
            return std::nullopt;

        auto value = parsePiece (piece);
        if (! value)
            return std::nullopt;

        result[count++] = *value;

        if (dot == std::string_view::npos)
            break;

        // After a trailing dot this equals the length, so "1." yields an empty piece and fails.
        start = dot + 1;
    }

    return result;
}

bool newer (std::string_view version, std::string_view than)
{
    auto a = components (version);
    auto b = components (than);

    // Arrays compare from the left: 1.10 beats 1.9, while 1.2 and 1.2.0 are equal, so neither is
    // newer.
    return a && b && *a > *b;
}
} // namespace tsh::ProductVersion
