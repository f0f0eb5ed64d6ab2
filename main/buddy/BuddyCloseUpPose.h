#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tn::ui
{
/**
    Where the close-up figure stands, in figure units: on the line y = 46, centred on x = 18, as
    wide as `maxWidth` allows (never under 30) while it stays inside `layer` and its head top stays
    below the layer's top. `headFraction` is the share of the picture's height taken by the head,
    which grows in proportion to the width while the body grows with its square root.
*/
juce::Rectangle<float> buddyCloseUpPose (juce::Rectangle<float> layer, float maxWidth, float headFraction);
} // namespace tn::ui
