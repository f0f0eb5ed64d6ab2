/*
 * Synthesises the band one sample per call, with no state of its own beyond the caller's `phase`.
 * `phrase` turns the time into a note and a position within it, advances the phase by that note's
 * frequency, and shapes the instrument's timbre, the voice or both with an envelope. From
 * `phraseSeconds` on it hands over to the laugh, which carries on from the same phase. Samples
 * must therefore be requested in time order, each once.
 */
#include "Band.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tn::ui::band
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double middleC = 261.626;
    constexpr double noteSeconds = 0.28;

    // Semitones above middle C, six notes per instrument.
    constexpr std::array<std::array<int, 6>, 8> melodies{{
        {0, 3, 5, 7, 10, 7},         // saxophone
        {12, 14, 16, 19, 16, 12},    // flute
        {0, 4, 7, 12, 7, 4},         // keyboard
        {0, 0, 7, 0, 7, 12},         // drums
        {0, 7, 9, 7, 4, 0},          // guitar
        {12, 19, 16, 21, 19, 12},    // xylophone
        {0, 4, 7, 10, 7, 0},         // trumpet
        {-12, -12, -5, -7, -2, -12}, // bass
    }};

    // Each "ha" lasts 0.21 s and falls by 170 Hz: the first from 475 to 305 Hz, the next from 410
    // to 240 Hz. The squared sine swell is zero at both ends of a "ha", which hides the pitch jump
    // between them. Nothing here ends the laugh, so the caller stops after `laughSeconds`.
    float laugh (double& phase, double t, double sampleRate)
    {
        const auto u = t - phraseSeconds;
        const auto e = std::fmod (u, 0.21) / 0.21; // where in the current "ha"
        const auto f = 410.0 - 170.0 * e + (u < 0.21 ? 65.0 : 0.0);
        phase += 2.0 * pi * f / sampleRate;
        const auto swell = std::sin (pi * e);
        return static_cast<float> (swell * swell * 0.048 * (std::sin (phase) + 0.28 * std::sin (3.0 * phase)));
    }

    // `e` runs from 0 to 1 over the note, `theta` is the running phase and `s1` its sine. Plucked
    // and struck instruments decay with `e`; saxophone, flute and trumpet hold their level.
    // Multiples such as 1.5, 2.76 and 8.31 need a phase that is not wrapped at 2π, or the wave
    // would jump.
    double tone (Instrument instrument, int note, double e, double s1, double theta)
    {
        switch (instrument)
        {
            case Instrument::saxophone:
                return 0.7 * s1 + 0.32 * std::sin (2 * theta) + 0.26 * std::sin (3 * theta);
            case Instrument::flute:
                return 0.94 * s1 + 0.12 * std::sin (2 * theta);
            case Instrument::keyboard:
                return std::exp (-2 * e) * (s1 + 0.4 * std::sin (2 * theta) + 0.26 * std::sin (1.5 * theta));
            case Instrument::drums:
                // Drums choose a sound by position: notes 0 and 3 thump regardless of pitch, 1 and
                // 4 are short noisy hits, and 2 and 5 are the same hit with a slower decay.
                switch (note % 3)
                {
                    case 0:
                        return std::sin (54 * e + 8 * (1 - std::exp (-14 * e))) * std::exp (-6 * e); // a falling thump
                    case 1:
                        return std::sin (11 * std::sin (8.31 * theta) + 5 * theta) * std::exp (-13 * e);
                    default:
                        return std::sin (11 * std::sin (8.31 * theta) + 5 * theta) * std::exp (-6 * e);
                }
            case Instrument::guitar:
                return std::exp (-3 * e) * (s1 + 0.32 * std::sin (3 * theta) + 0.22 * std::sin (4 * theta));
            case Instrument::xylophone:
                return std::exp (-3 * e) * (s1 + 0.42 * std::sin (2.76 * theta));
            case Instrument::trumpet:
                return 0.8 * s1 + 0.45 * std::sin (2 * theta) + 0.22 * std::sin (4 * theta);
            case Instrument::bass:
                return std::exp (-1.8 * e) * (s1 + 0.3 * std::sin (2 * theta));
        }
        return 0;
    }

    /** A voice an octave below the note, with two formant harmonics. */
    double sung (double v, int note, double e, double frequency, double phase)
    {
        // `q` glides from 0 to 1 over the first half of the note, moving both formants upwards;
        // the fifth note holds it at 0.15 for a steady vowel.
        const auto q = note == 4 ? 0.15 : std::min (2 * e, 1.0);
        const auto half = frequency / 2;
        // Formants are rounded to whole multiples of the sung pitch so they stay in tune with it.
        // At middle C half the frequency is 130.8 Hz, so 900 Hz becomes the 7th multiple, and the
        // 11th once `q` reaches 1.
        auto formantA = std::round ((900 + 480 * q) / half);
        auto formantB = std::round ((320 + 400 * q) / half);
        formantA = formantA <= 2 ? 2 : formantA;
        formantB = formantB <= 1 ? 1 : formantB;
        const auto h = phase / 2;
        return 0.7 * v + 0.32 * std::sin (h) + 0.24 * std::sin (formantB * h) + 0.12 * std::sin (formantA * h);
    }
} // namespace

float phrase (Instrument instrument, double& phase, bool playInstrument, bool sing, bool isLong, double t, double sampleRate)
{
    // The laugh ignores the instrument and singing flags, so it sounds even when both are off.
    if (t >= phraseSeconds)
        return laugh (phase, t, sampleRate);

    const auto x = t / noteSeconds;
    const auto k = static_cast<int> (x);
    // At t = 0.35 s, x is 1.25: note 1, a quarter of the way through. The clamp keeps the table
    // index valid should rounding bring x to 6 just before the phrase ends.
    const auto note = std::min (k, 5);
    const auto e = x - note;
    // The enum value picks the melody row, so both must keep the same order. An entry of 12
    // doubles middle C to about 523 Hz.
    const auto frequency =
        middleC * std::pow (2.0, melodies[static_cast<size_t> (instrument)][static_cast<size_t> (note)] / 12.0);

    phase += 2 * pi * frequency * (1 + 0.003 * std::sin (10 * pi * t)) / sampleRate; // a 5 Hz vibrato of ±0.3 %
    const auto s1 = std::sin (phase);
    // The level rises over the first 1/14 of a note (20 ms) and falls over the last 1/8 (35 ms).
    // Being zero at both ends, it keeps note changes from clicking.
    const auto release = std::clamp ((1 - e) * 8, 0.0, 1.0);
    const auto attack = std::min (14 * e, 1.0);

    auto v = playInstrument ? tone (instrument, note, e, s1, phase) : 0.0;
    // The voice takes the instrument's sample in and mixes it at 0.7; with a silent instrument
    // that share is zero and only the voice remains.
    if (sing && (k >= 4 || ! playInstrument || isLong))
        v = sung (v, note, e, frequency, phase);
    return static_cast<float> (attack * 0.045 * release * v);
}
} // namespace tn::ui::band
