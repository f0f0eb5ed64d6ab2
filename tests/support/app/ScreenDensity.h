#pragma once

#include "PrivateDesktop.h"
#include "hub/DesktopScale.h"
#include "ui/library/LibraryScreen.h"

#include <optional>
#include <ostream>
#include <string>

namespace tsh::test
{
/** What a window test varies: the scheme and the density the window is rendered at. */
struct ScreenVariant
{
    bool dark = false;
    int scale = 1;

    /** "light", "dark-2x": for test and snapshot names. */
    std::string name() const
    {
        return std::string (dark ? "dark" : "light") + (scale == 1 ? "" : "-" + std::to_string (scale) + "x");
    }
};

inline void PrintTo (const ScreenVariant& variant, std::ostream* out)
{
    *out << variant.name();
}

/**
    The density a window test runs at, on a private screen of 1400 x 900 logical pixels at that
    scale (2800 x 1800 at 2 x) with a window manager; above 1 x the desktop asks for the scale
    through GDK_SCALE, as a desktop does. A screen of the test's own starts as a new user's does,
    whatever earlier tests left on a shared one. Build it before anything of JUCE's opens the
    display (a theme, a window).
*/
class ScreenDensity
{
public:
    explicit ScreenDensity (int scale)
    {
        desktop.emplace (std::to_string (1400 * scale) + "x" + std::to_string (900 * scale));
        if (! desktop->problem().empty() || scale == 1)
            return;
        ScaleSources sources;
        sources.gdkScale = std::to_string (scale);
        rendered = applyDesktopScale (sources, LibraryScreen::minimumWidth, LibraryScreen::minimumHeight);
    }

    /** Empty when the screen runs at the scale asked for; else what went wrong. */
    std::string problem (int scale) const
    {
        if (desktop && ! desktop->problem().empty())
            return desktop->problem();
        return rendered == scale ? std::string() : "rendered at " + std::to_string (rendered) + " x";
    }

private:
    std::optional<PrivateDesktop> desktop;
    double rendered = 1.0;
};
} // namespace tsh::test
