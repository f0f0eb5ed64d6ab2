// Kiko's voice: every cue rendered into a clip at 22050 Hz, its length and loudness, the two
// switches, and the WAV file the player is given.
#include "buddy/Band.h"
#include "buddy/BuddyChirp.h"
#include "buddy/WavClip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tn::ui
{
namespace
{
    constexpr double rate = 22050.0;

    juce::AudioBuffer<float> render (int cue, int volume = 75, bool instruments = true, bool singing = true)
    {
        BuddyChirp voice;
        voice.volume = volume;
        voice.instruments = instruments;
        voice.singing = singing;
        juce::AudioBuffer<float> clip (1, BuddyChirp::samplesFor (cue, rate));
        clip.clear();
        voice.pendingCue = cue;
        voice.render (juce::AudioSourceChannelInfo (&clip, 0, clip.getNumSamples()), rate, true);
        return clip;
    }

    float peak (const juce::AudioBuffer<float>& clip, double from = 0, double to = 99)
    {
        const auto start = std::min (clip.getNumSamples(), static_cast<int> (from * rate));
        const auto end = std::min (clip.getNumSamples(), static_cast<int> (to * rate));
        return end > start ? clip.getMagnitude (0, start, end - start) : 0.0f;
    }

    TEST (Voice, EveryCueHasItsLengthAndSoundsWhereItShould)
    {
        struct Case
        {
            int cue, samples;
            double soundFrom, soundTo; // where the clip is not silent
        };
        for (const auto& c :
             {Case{1, 3528, 0.0, 0.16}, Case{2, 3528, 0.0, 0.16}, Case{3, 3528, 0.0, 0.16}, Case{4, 46305, 0.0, 2.1},
              Case{11, 46305, 0.0, 2.1}, Case{12, 83349, 0.0, 3.78}, Case{19, 83349, 0.0, 3.78}, Case{20, 83349, 0.0, 0.42}})
        {
            const auto clip = render (c.cue);
            EXPECT_EQ (clip.getNumSamples(), c.samples) << c.cue;
            EXPECT_GT (peak (clip, c.soundFrom, c.soundTo), 0.002f) << c.cue;
            if (c.soundTo < c.samples / rate - 0.01)
            {
                EXPECT_EQ (peak (clip, c.soundTo + 0.001), 0.0f) << "cue " << c.cue << " is silent after its sound";
            }
        }
        // A caught phrase plays twice: its second half sounds as its first did.
        const auto caught = render (12);
        EXPECT_GT (peak (caught, 1.7, 3.3), 0.002f);
    }

    TEST (Voice, LoudnessFollowsTheVolumeAndMuteIsSilence)
    {
        // Chirps never exceed 0.055 at full volume: about 0.041 at 75 %.
        for (const auto volume : {100, 75, 25})
        {
            const auto chirp = peak (render (1, volume));
            EXPECT_LE (chirp, 0.055f * volume / 100.0f + 1e-6f) << volume;
            EXPECT_GT (chirp, 0.04f * volume / 100.0f) << volume;
        }
        EXPECT_NEAR (peak (render (4, 100)) / peak (render (4, 50)), 2.0f, 0.01f);
        for (const auto cue : {1, 4, 12, 20})
            EXPECT_EQ (peak (render (cue, 0)), 0.0f) << cue;
    }

    TEST (Voice, TheInstrumentAndSingingSwitches)
    {
        // Both off: a tune dances to 2.1 s of silence.
        EXPECT_EQ (peak (render (4, 75, false, false)), 0.0f);
        // Singing alone sings every note, and the laugh follows.
        const auto sungOnly = render (4, 75, false, true);
        EXPECT_GT (peak (sungOnly, 0.0, 0.28), 0.002f);
        EXPECT_GT (peak (sungOnly, 1.7, 2.1), 0.002f);
        // With both on, the first notes differ from the instrument alone only from the fifth note.
        const auto both = render (4), instrumentOnly = render (4, 75, true, false);
        const auto firstNotes = static_cast<int> (4 * 0.28 * rate) - 10;
        for (int i = 0; i < firstNotes; i += 97)
            ASSERT_FLOAT_EQ (both.getSample (0, i), instrumentOnly.getSample (0, i)) << i;
        EXPECT_NE (both.getSample (0, static_cast<int> (4.5 * 0.28 * rate)),
                   instrumentOnly.getSample (0, static_cast<int> (4.5 * 0.28 * rate)));
    }

    TEST (Voice, TheLaughsSecondHaStartsLower)
    {
        // The frequency at the start of each "ha", read from the phase advance of one sample.
        auto startFrequency = [] (double t)
        {
            double phase = 0;
            band::phrase (band::Instrument::keyboard, phase, true, true, false, t, rate);
            return phase * rate / juce::MathConstants<double>::twoPi;
        };
        EXPECT_NEAR (startFrequency (1.68), 475.0, 0.5);
        EXPECT_NEAR (startFrequency (1.68 + 0.2101), 410.0, 0.5);
    }

    TEST (Voice, TheWavFileHasItsHeaderAndSixteenBitSamples)
    {
        juce::AudioBuffer<float> clip (1, 5);
        const float samples[] = {0.0f, 0.5f, -0.5f, 2.0f, -2.0f};
        clip.copyFrom (0, 0, samples, 5);
        const auto wav = wavBytes (clip);
        ASSERT_EQ (wav.getSize(), 44u + 2 * 5);
        const auto* bytes = static_cast<const char*> (wav.getData());
        auto le32 = [&] (int at) { return static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + at)); };
        auto le16 = [&] (int at) { return static_cast<short> (juce::ByteOrder::littleEndianShort (bytes + at)); };
        EXPECT_EQ (std::string (bytes, 4), "RIFF");
        EXPECT_EQ (le32 (4), 36 + 10);
        EXPECT_EQ (std::string (bytes + 8, 8), "WAVEfmt ");
        EXPECT_EQ (le32 (16), 16);
        EXPECT_EQ (le16 (20), 1);
        EXPECT_EQ (le16 (22), 1);
        EXPECT_EQ (le32 (24), 22050);
        EXPECT_EQ (le32 (28), 44100);
        EXPECT_EQ (le16 (32), 2);
        EXPECT_EQ (le16 (34), 16);
        EXPECT_EQ (std::string (bytes + 36, 4), "data");
        EXPECT_EQ (le32 (40), 10);
        EXPECT_EQ ((std::vector<short>{le16 (44), le16 (46), le16 (48), le16 (50), le16 (52)}),
                   (std::vector<short>{0, 16383, -16383, 32767, -32767}));
    }
} // namespace
} // namespace tn::ui
