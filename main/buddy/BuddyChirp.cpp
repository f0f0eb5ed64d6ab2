/*
 * Turns a cue number into sound, block by block. Rendering takes the pending cue, fixes its length
 * in samples and counts down across calls, asking for one sample at a time; phrases and laughs
 * come from the band code, chirps are made here. Samples are added to what the buffer already
 * holds, so the caller has to clear it first.
 */
#include "BuddyChirp.h"
#include "Band.h"

#include <cmath>

namespace tn::ui
{
namespace
{
    constexpr double chirpSeconds = 0.16;
    constexpr double laughCue = 20;

    // Cues 4 to 11 last 2.1 s (a phrase and a laugh), 12 to 19 last 3.78 s, and the laugh alone
    // 0.42 s.
    double cueSeconds (int cue)
    {
        if (cue == laughCue)
            return band::laughSeconds;
        if (cue < BuddyChirp::chirpCues)
            return chirpSeconds;
        return cue >= 12 ? 2 * band::phraseSeconds + band::laughSeconds : band::phraseSeconds + band::laughSeconds;
    }
} // namespace

int BuddyChirp::samplesFor (int code, double rate)
{
    // The close-up's laugh keeps the voice busy as long as a caught phrase: its clip is that long.
    if (code == laughCue)
        return static_cast<int> (cueSeconds (12) * rate);
    return static_cast<int> (cueSeconds (code) * rate);
}

void BuddyChirp::render (const juce::AudioSourceChannelInfo& info, double rate, bool enabled)
{
    // Taken before the check below, so a cue that arrives while disabled is dropped rather than
    // played late.
    const auto taken = pendingCue.exchange (0);
    if (rate < 1000 || ! enabled)
    {
        remaining = 0;
        return;
    }
    if (taken != 0)
    {
        cue = taken;
        // Kept for the whole cue, because the length is counted in samples at this rate.
        sampleRate = rate;
        length = remaining = static_cast<int> (cueSeconds (cue) * rate);
        phase = 0;
    }

    const auto gain = volume.load() * 0.01;
    const auto withInstruments = instruments.load();
    const auto withSinging = singing.load();
    auto* buffer = info.buffer;
    for (int i = 0; i < info.numSamples && remaining > 0; ++i, --remaining)
    {
        const auto elapsed = static_cast<double> (length - remaining) / sampleRate;
        const auto x = static_cast<float> (sample (elapsed, withInstruments, withSinging) * gain);
        buffer->addSample (0, info.startSample + i, x);
        if (buffer->getNumChannels() > 1)
            buffer->addSample (1, info.startSample + i, x);
    }
}

float BuddyChirp::sample (double elapsed, bool withInstruments, bool withSinging)
{
    // Starting at 1.68 s skips the notes and lands directly in the laugh.
    if (cue == laughCue)
        return band::phrase (band::Instrument::keyboard, phase, true, true, false, elapsed + band::phraseSeconds, sampleRate);

    if (cue >= chirpCues)
    {
        if (! withInstruments && ! withSinging)
            return 0.0f;
        // Maps cues 4 to 11, and again 12 to 19, onto instruments 0 to 7: cue 4 gives 4 ^ 4 = 0,
        // cue 11 gives 3 ^ 4 = 7.
        const auto instrument = static_cast<band::Instrument> ((cue % 8) ^ 4);
        const auto isLong = cue >= 12;
        // A long cue plays its phrase twice before the laugh.
        const auto t = isLong && elapsed >= band::phraseSeconds ? elapsed - band::phraseSeconds : elapsed;
        return band::phrase (instrument, phase, withInstruments, withSinging, isLong, t, sampleRate);
    }

    const auto p = 1.0 - static_cast<double> (remaining) / length;
    // Cue 2 falls from 760 to 310 Hz, cue 1 rises from 490 to 930 Hz, and cue 3 wavers around 540
    // Hz.
    const auto frequency = cue == 2 ? 760 - 450 * p : cue == 1 ? 490 + 440 * p : 540 + 200 * std::sin (12 * p);
    phase += juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const auto swell = std::sin (juce::MathConstants<double>::pi * p);
    return static_cast<float> (std::sin (phase) * 0.055 * swell * swell);
}
} // namespace tn::ui
