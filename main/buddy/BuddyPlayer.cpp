#include "BuddyPlayer.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>

namespace tn::ui
{
namespace
{
    constexpr int deviceChannels = 2;

    /** The clip on the device's two channels: a one-channel clip on both alike, so it sounds centred. */
    juce::AudioBuffer<float> centred (const juce::AudioBuffer<float>& clip)
    {
        juce::AudioBuffer<float> both (deviceChannels, clip.getNumSamples());
        for (int channel = 0; channel < deviceChannels; ++channel)
            both.copyFrom (channel, 0, clip, std::min (channel, clip.getNumChannels() - 1), 0, clip.getNumSamples());
        return both;
    }

    /**
        A clip for the transport to play once. Unlike JUCE's MemoryAudioSource it reads on past
        its end (silence), so the transport sees the end and stops by itself: the player knows
        when the device falls silent.
    */
    class ClipSource : public juce::PositionableAudioSource
    {
    public:
        explicit ClipSource (juce::AudioBuffer<float> samples)
            : clip (std::move (samples))
        {
        }

        void prepareToPlay (int, double) override {}
        void releaseResources() override {}

        void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
        {
            info.clearActiveBufferRegion();
            const auto from = position.load();
            const auto count = static_cast<int> (std::clamp<juce::int64> (clip.getNumSamples() - from, 0, info.numSamples));
            for (int channel = 0; channel < std::min (clip.getNumChannels(), info.buffer->getNumChannels()); ++channel)
                info.buffer->copyFrom (channel, info.startSample, clip, channel, static_cast<int> (from), count);
            position = from + info.numSamples;
        }

        void setNextReadPosition (juce::int64 next) override { position = next; }
        juce::int64 getNextReadPosition() const override { return position; }
        juce::int64 getTotalLength() const override { return clip.getNumSamples(); }
        bool isLooping() const override { return false; }

    private:
        juce::AudioBuffer<float> clip;
        std::atomic<juce::int64> position{0};
    };

    // How often an open device is asked whether it still sounds.
    constexpr int silenceCheckInterval = 250;
} // namespace

/** The default output device playing one in-memory clip, resampled to the device's rate. */
class BuddyPlayer::Output
{
public:
    Output()
    {
        // No device (no sound card, no server) leaves the output closed: clips are then silent.
        const auto error = devices.initialiseWithDefaultDevices (0, deviceChannels);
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

    bool isOpen() const { return open; }

    /** Whether a clip is still being sent to the device. */
    bool sounding() const { return transport.isPlaying(); }

    void play (const juce::AudioBuffer<float>& clip, double sampleRate)
    {
        if (! open)
            return;
        auto next = std::make_unique<ClipSource> (centred (clip));
        transport.setSource (next.get(), 0, nullptr, sampleRate, deviceChannels);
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
    std::unique_ptr<ClipSource> source;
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
    {
        // A device that could not be opened is not kept: the next clip tries again.
        output = std::make_unique<Output>();
        if (! output->isOpen())
            output.reset();
    }
    if (output != nullptr)
    {
        output->play (clip, reader->sampleRate);
        silentSince.reset();
        startTimer (silenceCheckInterval);
    }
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

void BuddyPlayer::timerCallback()
{
    if (output != nullptr && output->sounding())
    {
        silentSince.reset();
        return;
    }
    // Real time, not the mascot's clock (which its tests hold still): the device is real.
    const auto moment = juce::Time::getMillisecondCounterHiRes();
    if (! silentSince)
        silentSince = moment;
    if (output != nullptr && moment - *silentSince < closeAfterSilence)
        return;
    stopTimer();
    silentSince.reset();
    output.reset();
}
} // namespace tn::ui
