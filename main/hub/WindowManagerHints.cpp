// With DesktopScale.cpp and X11EventQueue.cpp the only files that reach into JUCE's X11 layer;
// X's headers and their macros stay here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowManagerHints.h"
#include "X11EventQueue.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tsh
{
namespace
{
    ::Window xWindowOf (juce::ComponentPeer& peer)
    {
        return static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
    }

    /** A CARDINAL property of the root window, as longs (Xlib hands 32-bit items over as longs). */
    std::vector<long> rootCardinals (::Display* display, const char* name, long count)
    {
        const auto atom = juce::XWindowSystemUtilities::Atoms::getIfExists (display, name);
        if (atom == None)
            return {};
        auto* x = juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::GetXProperty property (display, x->xRootWindow (display, x->xDefaultScreen (display)), atom,
                                                             0, count, false, XA_CARDINAL);
        if (! property.success || property.data == nullptr || property.actualFormat != 32)
            return {};
        const auto* items = reinterpret_cast<const long*> (property.data);
        return {items, items + property.numItems};
    }

    /** The work area the window manager publishes for the desktop shown now, in the screen's pixels. */
    std::optional<juce::Rectangle<int>> publishedWorkArea()
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        if (display == nullptr)
            return std::nullopt;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // Four numbers for each desktop: x, y, width, height.
        const auto areas = rootCardinals (display, "_NET_WORKAREA", 4 * 64);
        const auto current = rootCardinals (display, "_NET_CURRENT_DESKTOP", 1);
        const auto desktop = current.empty() ? 0 : static_cast<size_t> (std::max (0L, current.front()));
        if (areas.size() < 4 * (desktop + 1))
            return std::nullopt;
        const auto* area = areas.data() + 4 * desktop;
        const juce::Rectangle<int> published (static_cast<int> (area[0]), static_cast<int> (area[1]), static_cast<int> (area[2]),
                                              static_cast<int> (area[3]));
        if (published.isEmpty())
            return std::nullopt;
        return published;
    }

    /** The display's whole area in the screen's pixels. */
    juce::Rectangle<int> physicalArea (const juce::Displays::Display& screen)
    {
        return {screen.topLeftPhysical.x, screen.topLeftPhysical.y, juce::roundToInt (screen.totalArea.getWidth() * screen.scale),
                juce::roundToInt (screen.totalArea.getHeight() * screen.scale)};
    }

    /** The screens, the primary first, each with its work area in the screen's pixels. */
    std::vector<std::pair<const juce::Displays::Display*, juce::Rectangle<int>>> physicalWorkAreas()
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        std::vector<const juce::Displays::Display*> screens;
        if (const auto* primary = displays.getPrimaryDisplay())
            screens.push_back (primary);
        for (const auto& screen : displays.displays)
            if (! screen.isMain)
                screens.push_back (&screen);

        const auto published = publishedWorkArea();
        std::vector<std::pair<const juce::Displays::Display*, juce::Rectangle<int>>> areas;
        for (const auto* screen : screens)
        {
            auto area = physicalArea (*screen);
            // One area for the whole desktop: each screen gets its part of it.
            if (published)
                if (const auto part = area.getIntersection (*published); ! part.isEmpty())
                    area = part;
            areas.emplace_back (screen, area);
        }
        dispatchEventsReadByRoundTrips();
        return areas;
    }
} // namespace

std::vector<juce::Rectangle<int>> screenWorkAreas()
{
    std::vector<juce::Rectangle<int>> areas;
    for (const auto& [screen, area] : physicalWorkAreas())
    {
        // In the window's units (JUCE's physicalToLogical leaves the global scale out); rounded
        // inwards, so a window inside the area is inside the screen's.
        const auto origin = screen->topLeftPhysical.toDouble();
        auto toLogical = [&] (double physical, double from, int to) { return (physical - from) / screen->scale + to; };
        const auto left = toLogical (area.getX(), origin.x, screen->totalArea.getX());
        const auto top = toLogical (area.getY(), origin.y, screen->totalArea.getY());
        const auto right = toLogical (area.getRight(), origin.x, screen->totalArea.getX());
        const auto bottom = toLogical (area.getBottom(), origin.y, screen->totalArea.getY());
        areas.push_back (juce::Rectangle<int>::leftTopRightBottom (
            static_cast<int> (std::ceil (left)), static_cast<int> (std::ceil (top)), static_cast<int> (std::floor (right)),
            static_cast<int> (std::floor (bottom))));
    }
    return areas;
}

void publishSizeLimits (juce::ComponentPeer& peer, juce::ComponentBoundsConstrainer& peerLimits, int minimumWidth,
                        int minimumHeight)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem->getDisplay();
    const auto window = xWindowOf (peer);
    // The window's own limits are for the window, not the manager: JUCE must not write them.
    peer.setConstrainer (&peerLimits);
    if (display == nullptr || (peer.getStyleFlags() & juce::ComponentPeer::windowIsResizable) == 0)
        return;

    // The hints, for the client alone, in the screen's pixels.
    const auto platform = peer.getPlatformScaleFactor();
    const auto scale = platform * static_cast<double> (peer.getComponent().getDesktopScaleFactor());
    const auto physicalFrame = windowSystem->getBorderSize (window);
    const auto frame = physicalFrame ? *physicalFrame : juce::BorderSize<int>();
    int largestWidth = 0, largestHeight = 0;
    for (const auto& [screen, area] : physicalWorkAreas())
    {
        largestWidth = std::max (largestWidth, area.getWidth() - frame.getLeftAndRight());
        largestHeight = std::max (largestHeight, area.getHeight() - frame.getTopAndBottom());
    }
    const auto hintedMinimumWidth = std::max (1, static_cast<int> (std::ceil (minimumWidth * scale)));
    const auto hintedMinimumHeight = std::max (1, static_cast<int> (std::ceil (minimumHeight * scale)));
    const auto hintedMaximumWidth = largestWidth > 0 ? std::max (hintedMinimumWidth, largestWidth) : 32767;
    const auto hintedMaximumHeight = largestHeight > 0 ? std::max (hintedMinimumHeight, largestHeight) : 32767;

    // JUCE writes its platform's scale times the peer's limits less its own frame: limits that
    // give these hints, the minimum rounded up and the maximum down.
    const auto peerFrame = peer.getFrameSizeIfPresent();
    const auto juceFrame = peerFrame ? *peerFrame : juce::BorderSize<int>();
    auto peerUnits = [platform] (int hint, int juceFrameSize, bool up)
    {
        const auto exact = (hint + juceFrameSize) / platform;
        return static_cast<int> (up ? std::ceil (exact) : std::floor (exact));
    };
    peerLimits.setSizeLimits (peerUnits (hintedMinimumWidth, juceFrame.getLeftAndRight(), true),
                              peerUnits (hintedMinimumHeight, juceFrame.getTopAndBottom(), true),
                              peerUnits (hintedMaximumWidth, juceFrame.getLeftAndRight(), false),
                              peerUnits (hintedMaximumHeight, juceFrame.getTopAndBottom(), false));
    peer.setConstrainer (&peerLimits);

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    if (auto* hints = x->xAllocSizeHints())
    {
        hints->min_width = hintedMinimumWidth;
        hints->min_height = hintedMinimumHeight;
        hints->max_width = hintedMaximumWidth;
        hints->max_height = hintedMaximumHeight;
        // The place and size JUCE wrote with its last move stay: a manager that reads the hints as
        // it maps the window would otherwise place it by its own rule, not where it was left.
        const auto placed = juce::Desktop::getInstance().getDisplays().logicalToPhysical (peer.getBounds());
        hints->x = placed.getX();
        hints->y = placed.getY();
        hints->width = placed.getWidth();
        hints->height = placed.getHeight();
        hints->flags = PMinSize | PMaxSize | USPosition | USSize;
        x->xSetWMNormalHints (display, window, hints);
        x->xFree (hints);
    }
    x->xFlush (display);
    // JUCE read the frame with a round trip of its own above.
    dispatchEventsReadByRoundTrips();
}
} // namespace tsh
