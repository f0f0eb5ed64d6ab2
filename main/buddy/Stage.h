#pragma once

#include "BuddyChirp.h"
#include "BuddyPlayer.h"
#include "WindowBuddy.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tn::ui
{
/**
    The mascot's top-level component inside its host view: it paints nothing itself and holds
    the mascot, its player and one invisible child per reserved rectangle, which the mascot keeps
    clear of as it does of any sibling.
*/
class Stage final : public juce::Component
{
public:
    /**
        The mascot gets a generator of its own, freshly seeded unless a test gives one; the tune
        picked for a dance and the laugh burst draw from the shared generator, the system's one
        unless a test gives another. Generators are never copied from the shared one, so no two
        consumers, and no layer built again, repeat each other's choices.
    */
    explicit Stage (const LearnerPreferences& = learner(), juce::Random mascotRandom = {},
                    WindowBuddy::Clock = &juce::Time::getMillisecondCounterHiRes,
                    juce::Random& shared = juce::Random::getSystemRandom());

    /** Plays a sound cue of the mascot: its clip replaces whatever sounds. */
    void play (int cue);
    /** The cue of one of the eight instrument phrases, for a tune and dance: from the shared generator. */
    int pickTune();
    /** A short run of gliding chirps, for a game that calls for a laugh. */
    void laughBurst();
    /** Wraps a mono clip at 22050 Hz into a WAV file in memory and plays it. */
    void playBuffer (const juce::AudioBuffer<float>&);

    /** Gives the obstacle components these rectangles (floored, sizes rounded up plus one pixel). */
    void setObstacles (const std::vector<juce::Rectangle<double>>&);
    /** Hides the mascot when it touches an obstacle's 2-px margin, except during a close-up. */
    void guardOverlap();

    static constexpr double sampleRate = 22050.0;

    juce::ScopedJuceInitialiser_GUI gui;
    WindowBuddy buddy;
    BuddyChirp chirp;
    BuddyPlayer player;
    bool tunePlaying = false;
    bool enabled = true;
    std::vector<std::unique_ptr<juce::Component>> obstacles;
    int lastLaughTune = -1;

private:
    juce::Random& random;
};
} // namespace tn::ui
