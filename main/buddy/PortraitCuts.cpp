/*
 * Cuts new pictures out of one portrait by copying its rows pixel by pixel. The three cuts share
 * copyRows and differ in the rows they ask for and in the function that picks the source column,
 * which keeps or mirrors a pixel. The head and body cuts take their limits from PortraitBands, so
 * they meet without a gap.
 */
#include "PortraitCuts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tn::ui
{
namespace
{
    /** Rows [top, bottom) of the portrait as a new ARGB image; `sourceColumn` picks the column each column is read from. */
    template <typename SourceColumn>
    juce::Image copyRows (const juce::Image& portrait, int top, int bottom, SourceColumn&& sourceColumn)
    {
        if (bottom <= top || ! portrait.isValid())
            return {};
        const auto source = portrait.convertedToFormat (juce::Image::ARGB);
        juce::Image copy (juce::Image::ARGB, source.getWidth(), bottom - top, true);

        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
        // y counts in the portrait's rows, for sourceColumn too; subtracting top moves the band to
        // row 0 of the copy.
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < source.getWidth(); ++x)
                std::memcpy (to.getPixelPointer (x, y - top), from.getPixelPointer (sourceColumn (x, y), y),
                             static_cast<std::size_t> (from.pixelStride));
        return copy;
    }
} // namespace

int nearest (double x)
{
    const auto below = std::floor (x);
    const auto fraction = x - below;
    // 2.5 has the even floor 2 and gives 2; 3.5 has the odd floor 3 and gives 4.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod (below, 2.0) != 0.0))
        return static_cast<int> (below) + 1;
    return static_cast<int> (below);
}

PortraitBands PortraitBands::of (const juce::Image& portrait)
{
    const auto h = portrait.getHeight();
    // Multiplying before the integer division keeps the precision: a height of 440 gives headCut
    // 260 (from 259.6) and legTop 360.
    return {nearest (0.59 * h), h * 36 / 44};
}

juce::Image symmetricBodyOf (const juce::Image& portrait)
{
    const auto w = portrait.getWidth();
    const auto bands = PortraitBands::of (portrait);
    // Columns from the middle on show the left (w + 1) / 2 columns mirrored.
    return copyRows (portrait, bands.headCut, bands.legTop, [w] (int x, int) { return x < w / 2 ? x : w - 1 - x; });
}

juce::Image headCropOf (const juce::Image& portrait)
{
    const auto w = portrait.getWidth(), h = portrait.getHeight();
    const auto headCut = PortraitBands::of (portrait).headCut;
    auto head = copyRows (portrait, 0, headCut, [] (int x, int) { return x; });
    const auto hand = juce::Rectangle<int> (w * 84 / 100, h * 55 / 100, w - w * 84 / 100, headCut - h * 55 / 100);
    head.clear (hand.getIntersection (head.getBounds()));
    return head;
}

juce::Image closeUpImageOf (const juce::Image& portrait)
{
    const auto w = portrait.getWidth(), h = portrait.getHeight();
    // In a picture 100 wide, column 65 reads column 34 and column 99 reads column 0.
    const auto rightArm = juce::Rectangle<int> (w * 65 / 100, h * 54 / 100, w - w * 65 / 100, h * 34 / 100);
    return copyRows (portrait, 0, h, [w, rightArm] (int x, int y) { return rightArm.contains (x, y) ? w - 1 - x : x; });
}
} // namespace tn::ui
