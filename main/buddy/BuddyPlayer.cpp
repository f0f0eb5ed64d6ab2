#include "BuddyPlayer.h"

namespace tn::ui
{
BuddyPlayer::BuddyPlayer (Clock clock) : now (std::move (clock)) {}

void BuddyPlayer::play (juce::AudioBuffer<float> next)
{
    clip = std::move (next);
    startedAt = now();
    endsAt = startedAt + clip.getNumSamples() * 1000.0 / sampleRate;
}

void BuddyPlayer::stop()
{
    endsAt = 0;
}

bool BuddyPlayer::isPlaying() const
{
    return now() < endsAt;
}
} // namespace tn::ui
