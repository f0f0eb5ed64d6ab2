// Reads the X server's resources, beside WindowManagerHints.cpp and X11EventQueue.cpp the only
// files that reach into JUCE's X11 layer; X's headers and their macros stay here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "DesktopScale.h"
#include "WindowManagerHints.h"
#include "X11EventQueue.h"
#include "platform/desktop/XSettings.h"

namespace tsh
{
namespace
{
    /** The root window's resource database (what xrdb loads), empty when it has none. */
    std::string rootResources()
    {
        auto* windowSystem = juce::XWindowSystem::getInstance();
        auto* display = windowSystem->getDisplay();
        if (display == nullptr)
            return {};
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x = juce::X11Symbols::getInstance();
        // Long enough for any database a desktop loads: 256 KiB, counted in 32-bit units.
        juce::XWindowSystemUtilities::GetXProperty property (display, x->xRootWindow (display, 0), XA_RESOURCE_MANAGER, 0, 65536,
                                                             false, XA_STRING);
        dispatchEventsReadByRoundTrips();
        if (! property.success || property.data == nullptr || property.actualFormat != 8)
            return {};
        return {reinterpret_cast<const char*> (property.data), static_cast<size_t> (property.numItems)};
    }

    // Room for the menu bar and a window manager's frame around the content, in logical units.
    constexpr int chromeWidth = 16, chromeHeight = 64;
} // namespace

ScaleSources readDesktopScaleSources()
{
    auto sources = environmentScale();
    // The same reader the appearance follows where GSettings has no answer.
    sources.xsettingsScale = readXSettings().integer ("Gdk/WindowScalingFactor");
    sources.xftDpi = xftDpiFrom (rootResources());
    sources.gsettingsScalingFactor = readScalingFactor();
    return sources;
}

double applyDesktopScale (const ScaleSources& sources, int contentMinimumWidth, int contentMinimumHeight)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto* primary = desktop.getDisplays().getPrimaryDisplay();
    if (primary == nullptr)
        return desktop.getGlobalScaleFactor();

    // JUCE's own scale for the screen, without ours on top.
    const auto global = static_cast<double> (desktop.getGlobalScaleFactor());
    const auto found = primary->scale / global;
    // The window must fit where the window manager lets it be, not the whole screen.
    const auto workAreas = screenWorkAreas();
    const auto workArea = workAreas.empty() ? primary->userArea : workAreas.front();
    const auto physicalWidth = juce::roundToInt (workArea.getWidth() * primary->scale);
    const auto physicalHeight = juce::roundToInt (workArea.getHeight() * primary->scale);

    const auto wanted = desktopScale (sources).value_or (found);
    const auto scale = fittingScale (wanted, physicalWidth, physicalHeight, contentMinimumWidth + chromeWidth,
                                     contentMinimumHeight + chromeHeight);
    const auto newGlobal = static_cast<float> (scale / found);
    if (! juce::approximatelyEqual (newGlobal, desktop.getGlobalScaleFactor()))
        desktop.setGlobalScaleFactor (newGlobal);
    return scale;
}
} // namespace tsh
