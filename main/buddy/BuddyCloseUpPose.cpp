#include "BuddyCloseUpPose.h"

#include <algorithm>
#include <cmath>

namespace tn::ui
{
namespace
{
    constexpr float centreX = 18, feetY = 46, restWidth = 30, restHeight = 44;

    /** The height of a figure of width v: the head in proportion, the body with the square root. */
    float heightFor (float v, float headFraction)
    {
        return std::sqrt (v / restWidth) * (1 - headFraction) * restHeight + headFraction * restHeight * v / restWidth;
    }
} // namespace

juce::Rectangle<float> buddyCloseUpPose (juce::Rectangle<float> layer, float maxWidth, float headFraction)
{
    auto width = 2 * std::min (layer.getRight() - centreX, centreX - layer.getX()); // widest centred on x = 18
    width = std::max (std::min (width, maxWidth), restWidth);

    const auto room = feetY - layer.getY();
    if (heightFor (width, headFraction) > room)
    {
        auto lo = restWidth, hi = width;
        for (int halving = 0; halving < 24; ++halving)
        {
            const auto mid = (lo + hi) / 2;
            (heightFor (mid, headFraction) > room ? hi : lo) = mid;
        }
        width = lo;
    }

    const auto height = heightFor (width, headFraction);
    return {centreX - width / 2, feetY - height, width, height};
}
} // namespace tn::ui
