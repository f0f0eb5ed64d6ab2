#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsh
{
/** The settings key under which the main window's bounds are kept, as storedBoundsText writes them. */
constexpr const char* windowBoundsKey = "window.bounds";

/** A rectangle in logical units, as the window and the screens' work areas are measured. */
struct Box
{
    int x = 0, y = 0, width = 0, height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool contains (const Box& other) const
    {
        return other.x >= x && other.y >= y && other.right() <= right() && other.bottom() <= bottom();
    }
    bool operator== (const Box&) const = default;
};

/** What the window manager's frame adds on each side of the window. */
struct FrameInsets
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

/** What the window's place is decided from. */
struct PlacementInput
{
    /** The bounds kept from the last run ("x,y,w,h"), if any. */
    std::optional<std::string> stored;
    /** The work area of each screen connected now; the first is the primary one. */
    std::vector<Box> workAreas;
    int minimumWidth = 0, minimumHeight = 0;
    int defaultWidth = 0, defaultHeight = 0;
    FrameInsets frame;
};

/**
    The window's bounds: the stored ones where the window, frame included, lies wholly inside one
    connected screen's work area at no less than the minimum size; else the default size, made no
    larger than the primary work area (nor smaller than the minimum), centred in it. A window that
    cannot fit at its minimum starts at the work area's top left, so its title bar is on the screen.
*/
Box placeWindow (const PlacementInput&);

/** "x,y,w,h" as stored: four integers, the size positive; anything else is no value. */
std::optional<Box> parseStoredBounds (std::string_view);
std::string storedBoundsText (const Box&);
} // namespace tsh
