/*
 * Draws each instrument from a few filled shapes and thick lines at fixed figure coordinates.
 * `drawInstrument` picks the routine, and the routines share the palette and the outline and line
 * helpers. Later shapes cover earlier ones, so the order of the calls is part of each picture. The
 * coordinates are used as they stand, so the caller sets any scaling on the graphics context
 * beforehand.
 */
#include "Band.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>

namespace tn::ui::band
{
namespace
{
    const juce::Colour gold (0xffffbd49), pale (0xffc7eff5), navy (0xff193245), coral (0xffe47465);
    constexpr float outlineWidth = 0.8f;

    // The outline goes on after the fill and is centred on the edge, so the shape reaches 0.4
    // units beyond `area`.
    void outlinedEllipse (juce::Graphics& g, juce::Colour fill, juce::Rectangle<float> area)
    {
        g.setColour (fill);
        g.fillEllipse (area);
        g.setColour (navy);
        g.drawEllipse (area, outlineWidth);
    }

    void line (juce::Graphics& g, juce::Colour colour, juce::Line<float> segment, float width)
    {
        g.setColour (colour);
        g.drawLine (segment, width);
    }

    // The tube is one stroked path ending at (30, 26). The bell's ellipse is drawn afterwards and
    // covers that rounded end; the keys then lie on top of the tube.
    void saxophone (juce::Graphics& g)
    {
        juce::Path body;
        body.startNewSubPath (16, 18);
        body.quadraticTo (19, 16, 20, 23);
        body.lineTo (21, 30);
        body.cubicTo (22, 37, 30, 35, 30, 26);
        g.setColour (gold);
        g.strokePath (body, juce::PathStrokeType (3.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        outlinedEllipse (g, gold, {26, 23, 8, 4});
        for (auto y : {22.0f, 25.0f, 28.0f})
            outlinedEllipse (g, pale, {19, y, 2, 2});
    }

    void flute (juce::Graphics& g)
    {
        line (g, pale, {13, 20, 35, 16}, 2.7f);
        // The holes rise half a unit for every three across, which roughly follows the slant of
        // the tube.
        for (auto hole : {juce::Point<float> (20, 18), {23, 17.5f}, {26, 17}, {29, 16.5f}})
            outlinedEllipse (g, navy, {hole.x, hole.y, 1.4f, 1.4f});
    }

    /** The dark case of the keyboard and the xylophone. */
    void keyBed (juce::Graphics& g)
    {
        g.setColour (navy);
        g.fillRoundedRectangle ({4, 27, 28, 10}, 2);
    }

    void keyboard (juce::Graphics& g)
    {
        keyBed (g);
        // Each black key is drawn right after the white key to its left, so the next white key
        // covers its right column, as on a real keyboard.
        constexpr std::array<float, 5> blackKeys{8, 11, 17, 20, 23};
        // Seven white keys start at x = 6, 9, … 24. The key at 6 looks up 8 and gets a black key;
        // the key at 12 looks up 14, finds none and leaves the gap. Comparing floats exactly works
        // because every position is a small whole number.
        for (float x = 6; x <= 24; x += 3)
        {
            g.setColour (pale);
            g.fillRect (juce::Rectangle<float> (x, 28, 3, 7));
            if (std::find (blackKeys.begin(), blackKeys.end(), x + 2) != blackKeys.end())
            {
                g.setColour (navy);
                g.fillRect (juce::Rectangle<float> (x + 2, 28, 2, 4));
            }
        }
    }

    void drums (juce::Graphics& g, float wobble)
    {
        outlinedEllipse (g, coral, {10, 28, 14, 13});
        outlinedEllipse (g, pale, {4, 26, 8, 6});
        line (g, pale, {29, 26, 29, 37}, 1.5f);
        outlinedEllipse (g, gold, {24, 24, 11, 3});
        // The sticks swing in opposite directions while their lower ends stay put: a wobble of 1
        // puts the upper ends at y = 22 and y = 18.
        line (g, gold, {12, 21 + wobble, 17, 29}, 1.4f);
        line (g, gold, {27, 19 - wobble, 22, 29}, 1.4f);
    }

    // Guitar and bass share this shape and differ only in body colour. The neck is laid over both
    // body ellipses, then the sound hole and the head cover its two ends.
    void stringed (juce::Graphics& g, juce::Colour body)
    {
        outlinedEllipse (g, body, {6, 28, 14, 11});
        outlinedEllipse (g, body, {12, 25, 10, 10});
        line (g, gold, {16, 30, 31, 18}, 3.5f);
        outlinedEllipse (g, navy, {13, 29, 4, 4});
        outlinedEllipse (g, gold, {29, 15, 5, 5});
    }

    void xylophone (juce::Graphics& g, float wobble)
    {
        keyBed (g);
        constexpr std::array<float, 7> heights{8, 8, 7, 7, 6, 6, 5};
        // Bars touch each other, three units wide, from x = 6 to 27. The hue advances by 0.1 a
        // bar, from red at 0 to blue at 0.6, while the heights shrink from 8 to 5.
        for (std::size_t bar = 0; bar < heights.size(); ++bar)
        {
            const auto index = static_cast<float> (bar);
            g.setColour (juce::Colour::fromHSV (0.1f * index, 0.65f, 1.0f, 1.0f));
            g.fillRect (juce::Rectangle<float> (6 + 3 * index, 28, 3, heights[bar]));
        }
        // Only the mallet's raised end follows the wobble; the other stays on the bars at (18,
        // 28).
        line (g, gold, {26, 20 + wobble, 18, 28}, 1.6f);
    }

    void trumpet (juce::Graphics& g)
    {
        line (g, gold, {13, 21, 31, 24}, 2.5f);
        g.setColour (gold);
        g.fillRoundedRectangle ({18, 23, 9, 5}, 2);
        juce::Path bell;
        // The triangle's point sits on the tube at (26, 24) and its wide side opens to the right,
        // forming the flare.
        bell.addTriangle (26, 24, 34, 19, 33, 28);
        g.fillPath (bell);
        for (auto x : {19.0f, 21.0f, 23.0f})
            line (g, pale, {x, 20, x, 23}, 1.0f);
    }
} // namespace

// Only the drums and the xylophone use `wobble`. The context's colour is left changed, so a caller
// sets its own before drawing on. There is no default case: a new instrument draws nothing until
// it gets one.
void drawInstrument (juce::Graphics& g, Instrument instrument, float wobble)
{
    switch (instrument)
    {
        case Instrument::saxophone:
            saxophone (g);
            break;
        case Instrument::flute:
            flute (g);
            break;
        case Instrument::keyboard:
            keyboard (g);
            break;
        case Instrument::drums:
            drums (g, wobble);
            break;
        case Instrument::guitar:
            stringed (g, coral);
            break;
        case Instrument::xylophone:
            xylophone (g, wobble);
            break;
        case Instrument::trumpet:
            trumpet (g);
            break;
        case Instrument::bass:
            stringed (g, pale);
            break;
    }
}
} // namespace tn::ui::band
