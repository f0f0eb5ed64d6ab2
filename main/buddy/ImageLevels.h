#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tn::ui
{
/**
    A picture with its successive halvings, for drawing it at any size down to a small fraction of
    its own. JUCE's high-quality resampling blends the four source pixels nearest each target
    pixel, so a blit that shrinks a picture more than twice skips pixels and thin outlines break
    up; drawn from the level just larger than the target, none is skipped.
*/
class ImageLevels
{
public:
    ImageLevels() = default;
    /** Halves the picture until a level would be narrower than `smallestWidth`. */
    explicit ImageLevels (const juce::Image& picture, int smallestWidth = 16);

    bool isEmpty() const { return levels.empty(); }

    /** The smallest level at least `width` pixels wide; the picture itself when it is narrower. */
    const juce::Image& forWidth (float width) const;

private:
    std::vector<juce::Image> levels; // largest first
};
} // namespace tn::ui
