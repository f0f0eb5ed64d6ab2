#include "ImageLevels.h"

namespace tn::ui
{
ImageLevels::ImageLevels (const juce::Image& picture, int smallestWidth)
{
    if (! picture.isValid())
        return;
    levels.push_back (picture);
    // Exactly half the size, each level pixel is the mean of four: a box filter.
    while (levels.back().getWidth() / 2 >= smallestWidth && levels.back().getHeight() / 2 >= 1)
    {
        const auto& larger = levels.back();
        levels.push_back (larger.rescaled (larger.getWidth() / 2, larger.getHeight() / 2, juce::Graphics::highResamplingQuality));
    }
}

const juce::Image& ImageLevels::forWidth (float width) const
{
    static const juce::Image none;
    if (levels.empty())
        return none;
    auto level = levels.begin();
    while (std::next (level) != levels.end() && static_cast<float> (std::next (level)->getWidth()) >= width)
        ++level;
    return *level;
}
} // namespace tn::ui
