#include "BuddyPlayer.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace tn::ui
{
/** The default output device playing one in-memory clip, resampled to the device's rate. */
class BuddyPlayer::Output
{
public:
    Output()
    {
        // No device (no sound card, no server) leaves the output closed: clips are then silent.
        const auto error = devices.initialiseWithDefaultDevices (0, 2);
        open = error.isEmpty() && devices.getCurrentAudioDevice() != nullptr;
        if (open)
        {
            sourcePlayer.setSource (&transport);
            devices.addAudioCallback (&sourcePlayer);
        }
    }

    ~Output()
    {
        if (open)
        {
            devices.removeAudioCallback (&sourcePlayer);
            sourcePlayer.setSource (nullptr);
        }
        transport.setSource (nullptr);
    }

    void play (const juce::AudioBuffer<float>& clip, double sampleRate)
    {
        if (! open)
            return;
        auto next = std::make_unique<juce::MemoryAudioSource> (const_cast<juce::AudioBuffer<float>&> (clip), true, false);
        transport.setSource (next.get(), 0, nullptr, sampleRate, 1);
        source = std::move (next); // the transport no longer reads the previous one
        transport.setPosition (0);
        transport.start();
    }

    void stop()
    {
        if (open)
            transport.stop();
    }

private:
    juce::AudioDeviceManager devices;
    juce::AudioSourcePlayer sourcePlayer;
    juce::AudioTransportSource transport;
    std::unique_ptr<juce::MemoryAudioSource> source;
    bool open = false;
};

BuddyPlayer::BuddyPlayer (Clock clock, bool useSoundDevice)
    : now (std::move (clock))
    , soundDevice (useSoundDevice)
{
}

BuddyPlayer::~BuddyPlayer() = default;

bool BuddyPlayer::play (const juce::MemoryBlock& wav)
{
    stop();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->sampleRate <= 0)
        return false; // like a player that cannot be made from the bytes: nothing plays

    clip.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&clip, 0, clip.getNumSamples(), 0, true, true);
    endsAt = now() + clip.getNumSamples() * 1000.0 / reader->sampleRate;

    if (soundDevice && output == nullptr)
        output = std::make_unique<Output>();
    if (output != nullptr)
        output->play (clip, reader->sampleRate);
    return true;
}

void BuddyPlayer::stop()
{
    endsAt = 0;
    if (output != nullptr)
        output->stop();
}

bool BuddyPlayer::isPlaying() const
{
    return now() < endsAt;
}
} // namespace tn::ui
