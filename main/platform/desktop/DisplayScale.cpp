/*
 * Picks one scale factor from several desktop sources and lowers it where the window would not
 * fit. The sources are gathered into a ScaleSources first; desktopScale then tries them in a fixed
 * order, and a value that is malformed or out of range falls through to the next source instead of
 * ending the search. fittingScale works on the result and the screen's size.
 */
#include "DisplayScale.h"
#include "InterfaceSettings.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace tsh
{
namespace
{
    constexpr double smallest = 1.0, largest = 8.0;

    std::optional<double> usable (std::optional<double> scale)
    {
        // Both bounds are accepted. The finite test is needed for NaN, which passes both
        // comparisons, and strtod can produce it from text.
        if (! scale || ! std::isfinite (*scale) || *scale < smallest || *scale > largest)
            return std::nullopt;
        return scale;
    }

    /** The whole text as a number; a trailing word or an empty text is no number. */
    std::optional<double> numberIn (const std::optional<std::string>& text)
    {
        if (! text || text->empty())
            return std::nullopt;
        char* end = nullptr;
        const auto value = std::strtod (text->c_str(), &end);
        // strtod stops at the first character it cannot use, so "2x" ends before the text does and
        // is refused.
        if (end != text->c_str() + text->size())
            return std::nullopt;
        return value;
    }

    std::string_view trimmed (std::string_view text)
    {
        while (! text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix (1);
        while (! text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
            text.remove_suffix (1);
        return text;
    }

    std::optional<std::string> variable (const char* name)
    {
        if (const auto* value = std::getenv (name))
            return std::string (value);
        return std::nullopt;
    }
} // namespace

std::optional<double> desktopScale (const ScaleSources& sources)
{
    // A fractional GDK_SCALE such as "1.5" is dropped, not rounded, and GDK_DPI_SCALE is asked
    // next.
    auto whole = [] (std::optional<double> value)
    { return value && std::floor (*value) == *value ? value : std::optional<double>(); };

    if (const auto scale = usable (whole (numberIn (sources.gdkScale))))
        return scale;
    if (const auto scale = usable (numberIn (sources.gdkDpiScale)))
        return scale;
    if (const auto scale = usable (sources.xsettingsScale ? std::optional<double> (*sources.xsettingsScale) : std::nullopt))
        return scale;
    // Rounding comes before the range check: 120 dpi gives 1.25, 90 dpi rounds up from 0.9375 to 1
    // and counts, 80 dpi becomes 0.75 and is refused.
    if (sources.xftDpi)
        if (const auto scale = usable (std::round (*sources.xftDpi / 96.0 * 4.0) / 4.0))
            return scale;
    if (sources.gsettingsScalingFactor)
        if (const auto scale = usable (static_cast<double> (*sources.gsettingsScalingFactor)))
            return scale;
    return std::nullopt;
}

double fittingScale (double wanted, int physicalWidth, int physicalHeight, int minimumWidth, int minimumHeight)
{
    auto fits = [&] (double scale) { return minimumWidth * scale <= physicalWidth && minimumHeight * scale <= physicalHeight; };
    // A wanted scale of 1 or less gives 1 even when the window does not fit at that size.
    if (wanted <= smallest || fits (wanted))
        return std::max (wanted, smallest);
    // With 2.5 wanted, a minimum of 800 x 500 and 1920 x 1080 available, 2.5 needs 2000 across and
    // fails, while 2 needs 1600 x 1000 and is returned.
    for (auto scale = std::floor (wanted); scale > smallest; scale -= 1.0)
        if (scale < wanted && fits (scale))
            return scale;
    return smallest;
}

std::optional<double> xftDpiFrom (std::string_view resources)
{
    std::optional<double> dpi;
    while (! resources.empty())
    {
        const auto end = resources.find ('\n');
        auto line = trimmed (resources.substr (0, end));
        // The last line may lack a newline, so the rest is then consumed whole, which ends the
        // loop.
        resources.remove_prefix (end == std::string_view::npos ? resources.size() : end + 1);

        const auto colon = line.find (':');
        if (colon == std::string_view::npos || trimmed (line.substr (0, colon)) != "Xft.dpi")
            continue;
        // The last line of the name wins, as in the X resource database.
        dpi = numberIn (std::string (trimmed (line.substr (colon + 1))));
    }
    // Checked after the loop, so a malformed or non-positive last entry gives no value even when
    // an earlier one was good.
    if (dpi && *dpi <= 0.0)
        return std::nullopt;
    return dpi;
}

ScaleSources environmentScale()
{
    ScaleSources sources;
    sources.gdkScale = variable ("GDK_SCALE");
    sources.gdkDpiScale = variable ("GDK_DPI_SCALE");
    return sources;
}

std::optional<unsigned> readScalingFactor (const std::optional<std::filesystem::path>& schemaFolder)
{
    auto settings = openInterfaceSettings (schemaFolder);
    if (! settings)
        return std::nullopt;
    return interfaceUnsigned (settings.get(), "scaling-factor");
}
} // namespace tsh
