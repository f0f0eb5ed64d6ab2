// Kiko's voice reaches the sound device: the default ALSA output is pointed at a file, so what the
// player sends to the device can be read back, and the file is complete once the device closes.
#include "buddy/BuddyChirp.h"
#include "buddy/BuddyPlayer.h"
#include "buddy/WavClip.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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
        std::error_code error;
        const auto size = std::filesystem::file_size (file, error);
        if (error)
            return {};
        std::string bytes (static_cast<size_t> (size), '\0');
        std::ifstream in (file, std::ios::binary);
        in.read (bytes.data(), static_cast<std::streamsize> (bytes.size()));
        bytes.resize (static_cast<size_t> (in.gcount()));
        return bytes;
    }

    /**
        ALSA's user configuration in a folder of its own, read the first time a device is opened
        and again when it changes. Its default device records what it is sent to a file, as raw
        16-bit little-endian stereo frames (the plug converts whatever the player chose), over
        the null device, which takes samples as fast as they come.
    */
    class AlsaConfiguration
    {
        tsh::test::TempFolder folder; // before the paths in it

    public:
        AlsaConfiguration() { ::setenv ("XDG_CONFIG_HOME", folder.path().c_str(), 1); }

        const std::filesystem::path played = folder / "played.raw";

        void recordToFile() const
        {
            replace ("pcm.!default { type plug; slave { pcm \"recorder\"; format S16_LE; channels 2 } }\n"
                     "pcm.recorder { type file; slave.pcm \"null\"; file \"" +
                     played.string() + "\"; format \"raw\" }\n");
        }

        /** A default device that cannot be opened: a sound card that is not there. */
        void breakDevice() const { replace ("pcm.!default { type hw; card 31; device 7 }\n"); }

    private:
        // A new file (a new inode) takes the name, so ALSA sees the change however soon it comes.
        void replace (const std::string& text) const
        {
            const auto file = folder.write ("alsa/asoundrc.new", text);
            std::filesystem::rename (file, folder / "alsa/asoundrc");
        }
    };

    /** Runs the message loop until the player has closed the device after the silence. */
    bool closesAfterSilence (const BuddyPlayer& player)
    {
        return tsh::test::pumpUntil ([&] { return ! player.deviceOpen(); }, std::chrono::seconds (60));
    }

    /**
        What the recorded frames hold: whether any sample is not silent, and whether every frame has
        the same sample left and right. One pass over the bytes: the null device, never waiting,
        makes a recording of many megabytes of silence around the clip.
    */
    struct Recording
    {
        bool wholeFrames = false;
        bool anySound = false;
        bool centred = true;
    };

    Recording recordingOf (const std::string& bytes)
    {
        Recording recording;
        recording.wholeFrames = bytes.size() % 4 == 0;
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        {
            recording.anySound = recording.anySound || bytes[at] != 0 || bytes[at + 1] != 0;
            recording.centred = recording.centred && bytes[at] == bytes[at + 2] && bytes[at + 1] == bytes[at + 3];
        }
        return recording;
    }

    // One player for both clips: the device closes after the first clip's silence and opens again
    // for the second, whose recording is a file of its own (the first one's is removed).
    TEST (SoundDevice, WhatThePlayerPlaysReachesTheDefaultOutput)
    {
        AlsaConfiguration alsa;
        alsa.recordToFile();
        BuddyPlayer player;

        for (const auto volume : {0, 75})
        {
            SCOPED_TRACE (volume);
            std::filesystem::remove (alsa.played);
            ASSERT_TRUE (player.play (chirp (volume)));
            EXPECT_TRUE (player.deviceOpen());
            ASSERT_TRUE (closesAfterSilence (player)) << "the device stays open after the clip";

            const auto bytes = playedBytes (alsa.played);
            ASSERT_FALSE (bytes.empty()) << "the device was never opened";
            const auto recording = recordingOf (bytes);
            EXPECT_TRUE (recording.wholeFrames) << "16-bit stereo frames";
            EXPECT_EQ (recording.anySound, volume > 0);
            EXPECT_TRUE (recording.centred) << "the voice sounds the same on both speakers";
        }
    }

    TEST (SoundDevice, ADeviceThatFailedToOpenIsTriedAgainAtTheNextClip)
    {
        AlsaConfiguration alsa;
        alsa.breakDevice();
        BuddyPlayer player;
        ASSERT_TRUE (player.play (chirp (75))) << "a clip with no device still plays, silently";
        EXPECT_FALSE (player.deviceOpen());

        alsa.recordToFile();
        ASSERT_TRUE (player.play (chirp (75)));
        EXPECT_TRUE (player.deviceOpen());
        ASSERT_TRUE (closesAfterSilence (player));
        const auto recording = recordingOf (playedBytes (alsa.played));
        EXPECT_TRUE (recording.anySound) << "the second clip reached the device";
        EXPECT_TRUE (recording.centred);
    }
} // namespace
} // namespace tn::ui
