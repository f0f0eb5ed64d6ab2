#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tn::ui
{
/**
    Kiko's voice: renders a cue into a buffer, as chirps, an instrument phrase with a laugh, the
    doubled phrase of a caught Kiko, or the close-up's laugh. The pending cue, the volume and the
    two flags are atomics, so rendering could equally run on an audio thread.
*/
class BuddyChirp
{
public:
    static constexpr int chirpCues = 4; // cues 1–3 are chirps

    std::atomic<int> pendingCue{0};
    std::atomic<int> volume{75};
    std::atomic<bool> instruments{true};
    std::atomic<bool> singing{true};

    /** Adds the pending cue, or the rest of the one under way, into the range of the buffer. */
    void render (const juce::AudioSourceChannelInfo&, double sampleRate, bool enabled);

    /** The length of a cue's clip at a sample rate. */
    static int samplesFor (int cue, double sampleRate);

private:
    float sample (double elapsed, bool withInstruments, bool withSinging);

    int cue = 0;
    int length = 0;
    int remaining = 0;
    double phase = 0;
    double sampleRate = 22050.0;
};
} // namespace tn::ui
