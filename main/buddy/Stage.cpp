/*
 * Hosts the mascot together with the player for its sounds. The mascot asks for sound through its
 * cue callback and learns through voiceIdle whether the player is free; cues and laugh bursts are
 * rendered whole into a mono buffer, then go through playBuffer as WAV bytes. Reserved rectangles
 * become invisible siblings of the mascot, and a new layout is checked against its present place
 * at once.
 */
#include "Stage.h"
#include "WavClip.h"

#include <cmath>

namespace tn::ui
{
namespace
{
    // Two seconds at 22050 Hz. The longest burst, seven notes each with its gap, stays below 1.73
    // seconds.
    constexpr int laughBurstCapacity = 44100;
} // namespace

Stage::Stage (const LearnerPreferences& preferences, juce::Random mascotRandom, WindowBuddy::Clock clock, juce::Random& shared)
    : buddy (preferences, mascotRandom, clock)
    , player (clock)
    , random (shared)
{
    setInterceptsMouseClicks (true, true);
    setOpaque (false);
    addAndMakeVisible (buddy);
    buddy.setBounds (4, 3, WindowBuddy::figureWidth, WindowBuddy::figureHeight);
    buddy.cue = [this] (int code) { play (code); };
    // A disabled stage reports its voice as busy, so the mascot starts no phrase pose that would
    // stay silent.
    buddy.voiceIdle = [this] { return enabled && ! player.isPlaying(); };
}

void Stage::play (int cue)
{
    if (! enabled || chirp.volume == 0)
        return;
    // Rendered at once, in one go: the longest clip takes a few milliseconds.
    juce::AudioBuffer<float> clip (1, BuddyChirp::samplesFor (cue, sampleRate));
    clip.clear();
    chirp.pendingCue.exchange (cue);
    chirp.render (juce::AudioSourceChannelInfo (&clip, 0, clip.getNumSamples()), sampleRate, true);
    playBuffer (clip);
}

int Stage::pickTune()
{
    return WindowBuddy::firstPhraseCue + random.nextInt (8);
}

void Stage::laughBurst()
{
    const auto volume = chirp.volume.load();
    if (volume == 0)
        return;

    // Never the same tune twice in a row.
    const auto tune = (lastLaughTune + random.nextInt (4) + 1) % 5;
    lastLaughTune = tune;
    const auto notes = random.nextInt (5) + 3;
    const auto f0 = random.nextFloat();

    juce::AudioBuffer<float> clip (1, laughBurstCapacity);
    clip.clear();
    auto* samples = clip.getWritePointer (0);
    // Tune 2 with f0 at 0.5 has a base of 160 + 150 + 27.5 = 337.5 Hz.
    const auto base = 160.0 + 75.0 * tune + 55.0 * f0;
    const auto thirdPartial = tune % 2 == 1 ? 5.0 : 3.0;
    const auto rate = sampleRate;
    double phase = 0;
    int offset = 0;

    for (int note = 0; note < notes; ++note)
    {
        const auto length = static_cast<int> ((0.074 + 0.095 * random.nextFloat()) * rate);
        const auto pitch = random.nextFloat();
        const auto glide = random.nextFloat();
        for (int j = 0; j < length && offset + j < laughBurstCapacity; ++j)
        {
            const auto p = static_cast<double> (j) / length;
            // Zero at a note's start and close to zero at its end, so notes meet the silence
            // without a click.
            const auto envelope = std::pow (std::sin (juce::MathConstants<double>::pi * p), 1.5);
            // The phase adds up from sample to sample, so the gliding frequency does not make the
            // wave jump.
            phase += (1.3 - (0.4 + 0.6 * glide) * p + 0.09 * std::sin (22.0 * p)) * (0.8 + 0.55 * pitch) * base *
                     juce::MathConstants<double>::twoPi / rate;
            // The three partials add up to at most 1.57, so a volume of 100 peaks below 0.19 of
            // full scale.
            samples[offset + j] = static_cast<float> (
                volume * 0.12 * envelope *
                (std::sin (phase) + 0.37 * std::sin (2 * phase) + 0.2 * std::sin (thirdPartial * phase)) / 100.0);
        }
        const auto gap = static_cast<int> ((0.024 + 0.053 * random.nextFloat()) * rate);
        offset += length + gap;
    }

    // Keeps the rendered samples and drops the unused tail; the last note's gap stays as silence.
    clip.setSize (1, std::min (offset, laughBurstCapacity), true);
    playBuffer (clip);
}

void Stage::playBuffer (const juce::AudioBuffer<float>& clip)
{
    player.stop();
    player.play (wavBytes (clip));
}

void Stage::setObstacles (const std::vector<juce::Rectangle<double>>& rectangles)
{
    // Components are reused; only a change of count makes or frees any.
    while (obstacles.size() > rectangles.size())
        obstacles.pop_back();
    while (obstacles.size() < rectangles.size())
    {
        auto& obstacle = *obstacles.emplace_back (std::make_unique<juce::Component>());
        obstacle.setInterceptsMouseClicks (false, false);
        obstacle.setAccessible (false);
        // In the order given, after the ones before it and below the mascot: the mascot's search
        // for a free spot takes its siblings in this order, and the order shapes its grid.
        addAndMakeVisible (obstacle, getIndexOfChildComponent (&buddy));
    }

    for (std::size_t i = 0; i < rectangles.size(); ++i)
    {
        const auto& r = rectangles[i];
        // The extra pixel makes up for the floored corner: x 10.6 and width 20.2 end at 30.8, and
        // the component spans 10 to 32.
        obstacles[i]->setBounds (static_cast<int> (std::floor (r.getX())), static_cast<int> (std::floor (r.getY())),
                                 static_cast<int> (std::ceil (r.getWidth())) + 1,
                                 static_cast<int> (std::ceil (r.getHeight())) + 1);
    }
    guardOverlap();
}

void Stage::guardOverlap()
{
    // A close-up fills the whole stage, so it would overlap the obstacles by design.
    if (buddy.closeUpRunning())
        return;
    const auto grown = buddy.getBounds().expanded (2);
    if (grown.isEmpty())
        return;
    for (auto& obstacle : obstacles)
        if (! obstacle->getBounds().isEmpty() && obstacle->getBounds().intersects (grown))
        {
            buddy.setVisible (false); // the mascot's next tick shows it at a free spot
            return;
        }
}
} // namespace tn::ui
