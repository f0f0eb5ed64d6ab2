#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tsh
{
/** What the desktop says about the scale, each source absent when it says nothing. */
struct ScaleSources
{
    std::optional<std::string> gdkScale;    // the GDK_SCALE environment variable
    std::optional<std::string> gdkDpiScale; // GDK_DPI_SCALE
    /** XSETTINGS' "Gdk/WindowScalingFactor", as the settings daemon publishes it. */
    std::optional<int> xsettingsScale;
    /** The "Xft.dpi" X resource: 96 is 1 x. */
    std::optional<double> xftDpi;
    /** GSettings' org.gnome.desktop.interface "scaling-factor"; 0 is automatic. */
    std::optional<unsigned> gsettingsScalingFactor;
};

/**
    The scale the desktop asks for, from the first source that says one: GDK_SCALE (a whole
    number), else GDK_DPI_SCALE, then XSETTINGS, the Xft.dpi resource (rounded to a quarter), and
    GNOME's scaling factor (0 is automatic: no answer); none when no source says one. Values below 1
    or above 8 are taken for no answer.
*/
std::optional<double> desktopScale (const ScaleSources&);

/**
    The desktop's scale, lowered where a window of the minimum logical size would not fit the
    physical work area at it: to the largest whole scale that fits, and never below 1.
*/
double fittingScale (double wanted, int physicalWidth, int physicalHeight, int minimumWidth, int minimumHeight);

/** The "Xft.dpi" value of an X resource database's text (the root window's RESOURCE_MANAGER). */
std::optional<double> xftDpiFrom (std::string_view resources);

/** GDK_SCALE and GDK_DPI_SCALE from the environment. */
ScaleSources environmentScale();

/** GSettings' "scaling-factor" from the system's schemas or a folder of compiled ones; absent when unknown. */
std::optional<unsigned> readScalingFactor (const std::optional<std::filesystem::path>& schemaFolder = std::nullopt);
} // namespace tsh
