// Kiko's voice renders each clip at once on the message thread: the time to render the longest
// clip (a caught phrase, 3.78 s of sound) and wrap it into WAV bytes, against the clip's own
// duration, and against one display frame.
#include "BenchTiming.h"
#include "buddy/BuddyChirp.h"
#include "buddy/WavClip.h"

#include <cmath>
#include <cstdio>

int main()
{
    constexpr double rate = 22050.0;
    constexpr int longestCue = 12;
    const auto samples = tn::ui::BuddyChirp::samplesFor (longestCue, rate);
    const auto duration = samples / rate;

    tn::ui::BuddyChirp voice;
    juce::AudioBuffer<float> clip (1, samples);
    auto renderOnce = [&]
    {
        clip.clear();
        voice.pendingCue = longestCue;
        voice.render (juce::AudioSourceChannelInfo (&clip, 0, samples), rate, true);
    };
    // A plain sine of the same length, as the least a synthesised clip can cost.
    auto sineOnce = [&]
    {
        auto* out = clip.getWritePointer (0);
        double phase = 0;
        for (int i = 0; i < samples; ++i)
        {
            phase += 2 * 3.14159265358979 * 440 / rate;
            out[i] = static_cast<float> (std::sin (phase));
        }
    };

    const auto rendering = tsh::bench::medianMilliseconds (31, [&] (int) { renderOnce(); });
    const auto wrapping = tsh::bench::medianMilliseconds (31, [&] (int) { (void)tn::ui::wavBytes (clip); });
    const auto sine = tsh::bench::medianMilliseconds (31, [&] (int) { sineOnce(); });
    const auto total = rendering + wrapping;

    std::printf ("longest clip: cue %d, %d samples, %.2f s\n", longestCue, samples, duration);
    std::printf (
        "render: %.2f ms, WAV bytes: %.2f ms, together %.2f ms median (a plain sine of that length: %.2f ms, ratio %.1f)\n",
        rendering, wrapping, total, sine, rendering / sine);
    std::printf ("one display frame at 60 Hz: 16.7 ms; the clip takes %.0f%% of it\n", total / 16.7 * 100.0);
    std::printf ("voice: ratio %.4f (goal 0.05)\n", total / 1000.0 / duration);
    return 0;
}
