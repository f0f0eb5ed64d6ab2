#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh::test
{
/**
    What the X server shows now in an area of the view (in its coordinates), read back from the
    server itself, not drawn again by JUCE: the pixels a person sees, stale ones included.
*/
juce::Image screenPixels (const juce::Component& view, juce::Rectangle<int> area);

/** How many pixels of two pictures of one size differ by more than the tolerance in a channel. */
int differingPixels (const juce::Image&, const juce::Image&, int tolerance = 3);

/** Whether two colours differ by at most `tolerance` in each channel. */
bool near (juce::Colour, juce::Colour, int tolerance = 3);
} // namespace tsh::test
