#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

namespace tn::ui
{
/**
    Plays one clip at a time from the bytes of a WAV file; a new clip replaces the one sounding.
    The sound device is opened once, when the first clip sounds; with no device the clip is
    silent and nothing fails. The mascot treats its voice as busy, and a tune as going on,
    exactly while a clip plays, so the clip's length is kept against the clock either way.
*/
class BuddyPlayer
{
public:
    using Clock = std::function<double()>; // milliseconds

    explicit BuddyPlayer (Clock = &juce::Time::getMillisecondCounterHiRes, bool useSoundDevice = true);
    ~BuddyPlayer();

    BuddyPlayer (const BuddyPlayer&) = delete;
    BuddyPlayer& operator= (const BuddyPlayer&) = delete;

    /** Plays the clip; bytes that are not a WAV file leave nothing playing. Returns whether it plays. */
    bool play (const juce::MemoryBlock& wav);
    void stop();
    bool isPlaying() const;

    /** The clip last played, decoded; for the voice's tests. */
    const juce::AudioBuffer<float>& lastClip() const { return clip; }

private:
    class Output;

    Clock now;
    bool soundDevice;
    std::unique_ptr<Output> output; // made when the first clip sounds
    juce::AudioBuffer<float> clip;
    double endsAt = 0;
};
} // namespace tn::ui
