#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace tn::ui::test
{
/** How far a picture is from another: pixels whose premultiplied ARGB channels differ by more than the tolerance. */
struct PictureDifference
{
    bool sameSize = false;
    int pixelsOff = 0;
    int largestStep = 0;

    // Rounding in other builds (optimised, sanitised) moves a channel by a step or two at an edge;
    // a changed shape moves many pixels far.
    static constexpr int tolerance = 16, allowedPixelsOff = 4;

    bool matches() const { return sameSize && pixelsOff <= allowedPixelsOff; }
};

PictureDifference comparePictures (const juce::Image& actual, const juce::Image& expected);

/**
    Compares the picture with the committed reference "tests/buddy/reference/<name>.png". With the
    environment variable TSH_UPDATE_MASCOT_REFERENCES set (to anything), writes the reference
    instead. A mismatch leaves "<name>-actual.png" and "<name>-difference.png" in the build's
    snapshots/mascot folder to look at.
*/
testing::AssertionResult matchesReference (const juce::Image& picture, const juce::String& name);

juce::Image readPng (const juce::File&);
/** Whether the picture was written. */
bool writePng (const juce::Image&, const juce::File&);
} // namespace tn::ui::test
