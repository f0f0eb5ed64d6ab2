#pragma once

namespace juce
{
class Graphics;
}

namespace tn::ui::band
{
/** Kiko's eight instruments, in the order of their cue codes. */
enum class Instrument
{
    saxophone,
    flute,
    keyboard,
    drums,
    guitar,
    xylophone,
    trumpet,
    bass,
};

inline constexpr double phraseSeconds = 1.68; // six notes of 0.28 s
inline constexpr double laughSeconds = 0.42;  // two "ha"s of 0.21 s

/**
    One sample of an instrument's six-note phrase, or of the laugh that follows it (t ≥ 1.68 s).
    `phase` is the oscillator's phase in radians, carried from sample to sample. With `sing` the
    voice joins on the last two notes, or on all of them when the instrument is silent or the
    phrase is a long one.
*/
float phrase (Instrument, double& phase, bool playInstrument, bool sing, bool isLong, double t, double sampleRate);

/**
    Draws the instrument in the mascot's 36 × 48 figure space, in front of its body. `wobble`, in
    figure units, moves the sticks and mallets.
*/
void drawInstrument (juce::Graphics&, Instrument, float wobble);
} // namespace tn::ui::band
