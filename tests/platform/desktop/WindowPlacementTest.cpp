/*
 * Checks how a window's opening bounds are chosen from remembered text, the screens' work areas
 * and the window's frame. The helper fills in one minimum and one default size for the table's
 * cases, which go through placeWindow and are compared with exact boxes. Stored bounds are kept
 * when, raised to the minimum, they fit with their frame inside one work area; otherwise the
 * default size is centred on the first area, shrunk if need be. A second test takes boxes to their
 * text form and back.
 */
#include "platform/desktop/WindowPlacement.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    // A screen of 1400 x 900 with a panel of 30 at the top; a second one of 1920 x 1080 to its right.
    const Box primary{0, 30, 1400, 870};
    const Box second{1400, 0, 1920, 1080};
    // Left, top, right and bottom, as the expected values use them: on the primary screen they
    // leave 1400 - 1 - 1 = 1398 by 870 - 23 - 5 = 842 for the content.
    const FrameInsets openboxFrame{1, 23, 1, 5};

    // The default arguments stand for one screen and no frame, so a case spells out just what it
    // changes.
    PlacementInput input (std::optional<std::string> stored, std::vector<Box> areas = {primary}, FrameInsets frame = {})
    {
        PlacementInput in;
        in.stored = std::move (stored);
        in.workAreas = std::move (areas);
        in.minimumWidth = 720;
        in.minimumHeight = 484;
        in.defaultWidth = 1000;
        in.defaultHeight = 744;
        in.frame = frame;
        return in;
    }

    TEST (WindowPlacement, KeepsStoredBoundsOnlyWhereTheyFitAConnectedScreen)
    {
        struct Case
        {
            const char* name;
            PlacementInput in;
            Box expected;
        };
        // Bounds are the content's, without the frame: y 60 passes since 60 - 23 = 37 is not above
        // the work area's top at 30, while 40 - 23 = 17 is. The usual fallback of 200, 93 is (1400
        // - 1000) / 2 and 30 + (870 - 744) / 2. The minimum is applied before the fit is judged:
        // 300 wide at x 1000 would end at 1300, but raised to 720 it ends at 1720, past 1400.
        const std::vector<Case> cases{
            {"nothing stored: the default, centred", input (std::nullopt), {200, 93, 1000, 744}},
            {"fits", input ("40,60,720,484"), {40, 60, 720, 484}},
            {"fits with its frame", input ("40,60,720,484", {primary}, openboxFrame), {40, 60, 720, 484}},
            {"its title bar would be above the work area",
             input ("40,40,720,484", {primary}, openboxFrame),
             {1 + (1398 - 1000) / 2, 30 + 23 + (842 - 744) / 2, 1000, 744}},
            {"off every screen", input ("-3000,-2000,800,600"), {200, 93, 1000, 744}},
            {"partly off the screen", input ("1000,500,800,600"), {200, 93, 1000, 744}},
            {"on a screen no longer connected", input ("1600,100,1200,800"), {200, 93, 1000, 744}},
            {"on the second screen to the right", input ("1600,100,1200,800", {primary, second}), {1600, 100, 1200, 800}},
            {"across both screens", input ("1000,100,1200,800", {primary, second}), {200, 93, 1000, 744}},
            {"larger than the work area", input ("0,30,1600,1000"), {200, 93, 1000, 744}},
            {"below the minimum: raised to it", input ("100,100,300,200"), {100, 100, 720, 484}},
            {"below the minimum and raised past the screen", input ("1000,500,300,200"), {200, 93, 1000, 744}},
            {"garbage", input ("a window"), {200, 93, 1000, 744}},
            {"three numbers", input ("1,2,3"), {200, 93, 1000, 744}},
            {"five numbers", input ("1,2,800,600,5"), {200, 93, 1000, 744}},
            {"a size of nothing", input ("10,40,0,600"), {200, 93, 1000, 744}},
            {"a negative size", input ("10,40,-800,600"), {200, 93, 1000, 744}},
            {"trailing text", input ("10,40,800,600px"), {200, 93, 1000, 744}},
            {"empty", input (""), {200, 93, 1000, 744}},
            {"the default larger than a small screen: made to fit", input (std::nullopt, {{0, 0, 900, 600}}), {0, 0, 900, 600}},
            {"a screen smaller than the minimum: the minimum, at its top left",
             input (std::nullopt, {{0, 0, 700, 450}}, openboxFrame),
             {1, 23, 720, 484}},
            {"the second screen is not the primary one: centred on the first",
             input (std::nullopt, {second, primary}),
             {1400 + 460, 168, 1000, 744}},
            {"no screen known", input ("40,60,720,484", {}), {0, 0, 1000, 744}},
        };
        for (const auto& c : cases)
            EXPECT_EQ (placeWindow (c.in), c.expected) << c.name;
    }

    TEST (WindowPlacement, StoredTextRoundTrips)
    {
        // The 1 x 1 box comes back unchanged: parsing does not raise a size to the minimum, that
        // is left to placeWindow. Negative positions must survive, as a screen can lie left of or
        // above the origin.
        for (const auto& box : {Box{0, 0, 1, 1}, Box{-1400, -20, 1000, 744}, Box{3000, 2000, 720, 484}})
            EXPECT_EQ (parseStoredBounds (storedBoundsText (box)), box);
        EXPECT_EQ (storedBoundsText ({-5, 30, 720, 484}), "-5,30,720,484");
    }
} // namespace
} // namespace tsh
