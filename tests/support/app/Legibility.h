#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace tsh::test
{
/** The WCAG contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white). */
double contrastRatio (juce::Colour, juce::Colour);

/** A text found on screen: its words, the colour it is drawn in and its area in the root's coordinates. */
struct ScreenText
{
    std::string text;
    juce::Colour colour;
    juce::Rectangle<int> area;
    std::string kind;
};

/** How one text measured against the pixels rendered behind it. */
struct TextContrast
{
    ScreenText text;
    int pixels = 0;        // pixels its glyphs changed
    double contrast = 0.0; // against the pixels behind them (the 5th percentile: a glyph touching a line does not count)
};

/**
    Every text the user can read under the root: labels, buttons, toggles, text fields and their
    placeholders, the menu bar, file browsers' rows, and the views that say what they draw (table cells, alerts, the
    update button). Hidden texts are left out, and so are texts of inactive controls (disabled, or
    blocked by a sheet), which WCAG exempts.
*/
std::vector<ScreenText> visibleTexts (juce::Component& root);

/**
    Renders the root twice, as it is and with no glyph drawn, and measures each text's colour
    against the pixels behind its glyphs. A text whose glyphs change no pixel is reported with
    no pixels: it cannot be seen at all (the same colour as what is behind it, or no font).
*/
std::vector<TextContrast> measureTexts (juce::Component& root, std::vector<ScreenText> extra = {});

/** The measured texts below the ratio, one line each; empty when every text reaches it. */
std::vector<std::string> illegibleTexts (const std::vector<TextContrast>&, double minimum = 4.5);

/** Writes a picture of the root (as the user sees it) into the build tree's snapshot folder. */
juce::File writeScreenSnapshot (juce::Component& root, const std::string& name);
} // namespace tsh::test
