// Kiko's voice reaches the sound device: the default ALSA output is pointed at a file, so what the
// player sends to the device can be read back.
#include "buddy/BuddyChirp.h"
#include "buddy/BuddyPlayer.h"
#include "buddy/WavClip.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace tn::ui
{
namespace
{
    juce::MemoryBlock chirp (int volume)
    {
        BuddyChirp voice;
        voice.volume = volume;
        juce::AudioBuffer<float> clip (1, BuddyChirp::samplesFor (1, 22050.0));
        clip.clear();
        voice.pendingCue = 1;
        voice.render (juce::AudioSourceChannelInfo (&clip, 0, clip.getNumSamples()), 22050.0, true);
        return wavBytes (clip);
    }

    std::string playedBytes (const std::filesystem::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return {std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>()};
    }

    // ALSA's null device takes samples as fast as they come, so a short wait sends the whole clip.
    TEST (SoundDevice, WhatThePlayerPlaysReachesTheDefaultOutput)
    {
        tsh::test::TempFolder folder;
        const auto played = folder / "played.raw";
        folder.write ("alsa/asoundrc",
                      "pcm.!default { type file; slave.pcm \"null\"; file \"" + played.string() + "\"; format \"raw\" }\n");
        // ALSA reads the user's configuration from here the first time a device is opened.
        ::setenv ("XDG_CONFIG_HOME", folder.path().c_str(), 1);

        for (const auto volume : {0, 75})
        {
            {
                BuddyPlayer player;
                ASSERT_TRUE (player.play (chirp (volume)));
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
            }
            const auto bytes = playedBytes (played);
            ASSERT_FALSE (bytes.empty()) << "the device was never opened";
            EXPECT_EQ (bytes.find_first_not_of ('\0') != std::string::npos, volume > 0) << volume;
        }
    }
} // namespace
} // namespace tn::ui
