#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace tn::ui
{
/**
    Plays one mono clip at a time at 22050 samples per second; a new clip replaces the one
    sounding. The mascot treats its voice as busy, and a tune as going on, exactly while a clip
    plays, so the clip's length is kept against the clock whether or not a device sounds it.
*/
class BuddyPlayer
{
public:
    static constexpr double sampleRate = 22050.0;
    using Clock = std::function<double()>; // milliseconds

    explicit BuddyPlayer (Clock = &juce::Time::getMillisecondCounterHiRes);

    void play (juce::AudioBuffer<float> clip);
    void stop();
    bool isPlaying() const;

    /** The clip last handed over, for the voice's tests. */
    const juce::AudioBuffer<float>& lastClip() const { return clip; }

private:
    Clock now;
    juce::AudioBuffer<float> clip;
    double startedAt = 0, endsAt = 0;
};
} // namespace tn::ui
