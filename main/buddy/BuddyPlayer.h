#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>

namespace tn::ui
{
/**
    Plays one clip at a time from the bytes of a WAV file; a new clip replaces the one sounding.
    The voice is centred: a one-channel clip sounds the same on both speakers. The sound device
    is opened when a clip sounds and closed again after a short silence, so an idle mascot keeps
    no device busy; with no device the clip is silent and nothing fails, and the next clip tries
    the device again. The mascot treats its voice as busy, and a tune as going on,
    exactly while a clip plays, so the clip's length is kept against the clock either way.
*/
class BuddyPlayer : private juce::Timer
{
public:
    using Clock = std::function<double()>; // milliseconds

    explicit BuddyPlayer (Clock = &juce::Time::getMillisecondCounterHiRes, bool useSoundDevice = true);
    ~BuddyPlayer() override;

    BuddyPlayer (const BuddyPlayer&) = delete;
    BuddyPlayer& operator= (const BuddyPlayer&) = delete;

    /** Plays the clip; bytes that are not a WAV file leave nothing playing. Returns whether it plays. */
    bool play (const juce::MemoryBlock& wav);
    void stop();
    bool isPlaying() const;

    /** Whether the sound device is open now: from a clip until the silence after it. */
    bool deviceOpen() const { return output != nullptr; }

    /** How long the device stays open after the last sound, in milliseconds. */
    static constexpr int closeAfterSilence = 2000;

    /** The clip last played, decoded; for the voice's tests. */
    const juce::AudioBuffer<float>& lastClip() const { return clip; }

private:
    class Output;

    Clock now;
    bool soundDevice;
    std::unique_ptr<Output> output; // only while the device is open
    juce::AudioBuffer<float> clip;
    double endsAt = 0;
    std::optional<double> silentSince; // real milliseconds, while the open device sounds nothing

    void timerCallback() override;
};
} // namespace tn::ui
