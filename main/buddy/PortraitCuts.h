#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tn::ui
{
/** x rounded to the nearest integer, halves to the even neighbour. */
int nearest (double x);

/**
    Where the mascot's picture is cut: the head fills its top 59 %, the body (the arms beside the
    torso) runs down to 36/44 of its height, and the legs stand below.
*/
struct PortraitBands
{
    int headCut = 0, legTop = 0;

    static PortraitBands of (const juce::Image& portrait);
};

// The pictures cut once from the portrait and kept for the mascot's life. Each is a new ARGB image;
// the portrait itself is never changed, since JUCE's image cache shares it.

/** The body band with its left half mirrored onto the right: both arms hang, whatever the picture's right arm does. */
juce::Image symmetricBodyOf (const juce::Image& portrait);

/** The head band, without the corner where the picture's right hand may reach into it. */
juce::Image headCropOf (const juce::Image& portrait);

/** The whole picture with its right arm replaced by the left one mirrored, for the close-up. */
juce::Image closeUpImageOf (const juce::Image& portrait);
} // namespace tn::ui
