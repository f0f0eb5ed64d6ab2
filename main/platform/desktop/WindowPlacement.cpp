/*
 * Decides where the main window opens, and turns its bounds to and from the stored text.
 * placeWindow tries the stored bounds first and falls back to centred when they are absent,
 * malformed or no longer fit a screen. The window's own Box leaves out the frame, so framed adds
 * it before the test against a work area, and centred takes it off the room there is.
 */
#include "WindowPlacement.h"

#include <algorithm>
#include <charconv>

namespace tsh
{
namespace
{
    Box framed (const Box& window, const FrameInsets& frame)
    {
        return {window.x - frame.left, window.y - frame.top, window.width + frame.left + frame.right,
                window.height + frame.top + frame.bottom};
    }

    // Needs at least one work area. With an area of 1920 by 1040 at 0,0, a frame of 30 on top only
    // and a default of 1200 by 800, the window lands at 360,135.
    Box centred (const PlacementInput& input)
    {
        const auto& area = input.workAreas.front();
        const auto& frame = input.frame;
        const auto roomWidth = area.width - frame.left - frame.right;
        const auto roomHeight = area.height - frame.top - frame.bottom;
        Box window;
        // The minimum is applied last, so it wins over a work area that is too small.
        window.width = std::max (input.minimumWidth, std::min (input.defaultWidth, roomWidth));
        window.height = std::max (input.minimumHeight, std::min (input.defaultHeight, roomHeight));
        // Never above or left of the work area: the title bar and its buttons stay reachable.
        window.x = area.x + frame.left + std::max (0, (roomWidth - window.width) / 2);
        window.y = area.y + frame.top + std::max (0, (roomHeight - window.height) / 2);
        return window;
    }
} // namespace

Box placeWindow (const PlacementInput& input)
{
    if (input.workAreas.empty())
        return {0, 0, std::max (input.minimumWidth, input.defaultWidth), std::max (input.minimumHeight, input.defaultHeight)};

    if (const auto stored = input.stored ? parseStoredBounds (*input.stored) : std::nullopt)
    {
        auto window = *stored;
        // Grown before the test, since the larger size may reach past the edge.
        window.width = std::max (window.width, input.minimumWidth);
        window.height = std::max (window.height, input.minimumHeight);
        const auto outline = framed (window, input.frame);
        if (std::any_of (input.workAreas.begin(), input.workAreas.end(),
                         [&] (const Box& area) { return area.contains (outline); }))
            return window;
    }
    return centred (input);
}

std::optional<Box> parseStoredBounds (std::string_view text)
{
    int values[4] = {};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
        {
            if (at == end || *at != ',')
                return std::nullopt;
            ++at;
        }
        // from_chars takes a minus sign but no leading space or plus, and fails on a number beyond
        // int.
        const auto [next, error] = std::from_chars (at, end, values[i]);
        if (error != std::errc())
            return std::nullopt;
        at = next;
    }
    if (at != end || values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return Box{values[0], values[1], values[2], values[3]};
}

std::string storedBoundsText (const Box& box)
{
    return std::to_string (box.x) + "," + std::to_string (box.y) + "," + std::to_string (box.width) + "," +
           std::to_string (box.height);
}
} // namespace tsh
