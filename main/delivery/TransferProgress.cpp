#include "TransferProgress.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tsh
{
namespace
{
    // Wide enough that completed × 100 cannot overflow for any 64-bit count.
    __extension__ using Wide = __int128;
} // namespace

std::string progressText (std::int64_t completed, std::int64_t total)
{
    completed = std::max<std::int64_t> (completed, 0);
    if (total < 1)
        return byteCountText (completed);

    auto percent = static_cast<Wide> (completed) * 100 / total;
    // Integer division drops the fraction, so 999 of 1000 bytes reads 99%. The cap comes before
    // the narrowing, because a huge ratio would not fit an int.
    return std::to_string (static_cast<int> (std::min<Wide> (percent, 100))) + "%";
}

std::string byteCountText (std::int64_t bytes)
{
    if (bytes < 1000)
        return std::to_string (bytes) + (bytes == 1 ? " byte" : " bytes");

    // Decimal units, as file sizes are shown: whole kilobytes, one decimal for megabytes, two above.
    struct Unit
    {
        const char* name;
        double size;
        const char* format;
    };
    static constexpr std::array<Unit, 5> units{{{"KB", 1e3, "%.0f %s"},
                                                {"MB", 1e6, "%.1f %s"},
                                                {"GB", 1e9, "%.2f %s"},
                                                {"TB", 1e12, "%.2f %s"},
                                                {"PB", 1e15, "%.2f %s"}}};
    auto value = static_cast<double> (bytes);
    auto unit = units.front();
    for (const auto& candidate : units)
        if (value >= candidate.size * 0.9995 || &candidate == &units.front())
            unit = candidate;

    char text[32];
    std::snprintf (text, sizeof (text), unit.format, value / unit.size, unit.name);
    return text;
}
} // namespace tsh
