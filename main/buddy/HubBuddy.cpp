/*
 * Translates the plain C calls into work on the host's stage. Each call except the factory first
 * fetches the stage and returns early when there is none. Settings are clamped into the learner
 * record, then copied to the stage, its voice and the mascot; the other calls play, hit-test or
 * lay out using that state. Hiding happens when settings are applied, while showing the mascot is
 * left to `resizeHubBuddy`.
 */
#include "HubBuddy.h"

#include "HubBuddyView.h"
#include "mascot/LearnerPreferences.h"

#include <vector>

namespace
{
using tn::ui::HubBuddyView;
using tn::ui::Stage;

// The cast goes back through `juce::Component*`, the type the pointer had when it became `void*`.
// Casting straight to the view could give a wrong address if the component base is not at its
// start.
HubBuddyView& host (void* view)
{
    return *static_cast<HubBuddyView*> (static_cast<juce::Component*> (view));
}

Stage* stageOf (void* view)
{
    return view != nullptr ? host (view).stage() : nullptr;
}

bool closeUpRunning (const Stage& stage)
{
    return stage.buddy.closeUpRunning();
}
} // namespace

extern "C"
{
    void* makeHubBuddy()
    {
        // This conversion to `juce::Component*` must stay matched with the one in `host`.
        return static_cast<juce::Component*> (new HubBuddyView());
    }

    void configureHubBuddy (void* view, int enabled, int instruments, int singing, int activity, int volume, int size,
                            int reduceMotion, int closeUp)
    {
        auto* stage = stageOf (view);
        if (stage == nullptr)
            return;

        // The record's ranges hold whatever the settings store was edited to: an activity of −1
        // would divide by zero in the mascot's timing.
        auto& preferences = tn::ui::learner();
        preferences.instruments = instruments != 0;
        preferences.singing = singing != 0;
        // Out-of-range values move to the nearest limit: a volume of 250 becomes 100 and a size of
        // 10 becomes 50.
        preferences.volume = juce::jlimit (0, 100, volume);
        preferences.activity = juce::jlimit (0, 2, activity);
        preferences.size = juce::jlimit (50, 300, size);
        preferences.reducedMotion = reduceMotion != 0;
        preferences.closeUp = closeUp != 0;

        stage->enabled = enabled != 0;
        stage->chirp.volume.exchange (preferences.volume);
        stage->chirp.instruments.exchange (preferences.instruments);
        stage->chirp.singing.exchange (preferences.singing);

        // With only one of instruments and singing turned off, a clip under way plays on.
        if (! stage->enabled || (! preferences.instruments && ! preferences.singing) || preferences.volume == 0)
            stage->player.stop();
        if (! stage->enabled)
        {
            stage->buddy.setCatch (false);
            stage->buddy.setVisible (false);
        }

        // A running close-up keeps its own size; the new one is then only stored in the record.
        if (! closeUpRunning (*stage))
            stage->buddy.setSize (preferences.size * tn::ui::WindowBuddy::figureWidth / 100,
                                  preferences.size * tn::ui::WindowBuddy::figureHeight / 100);
        host (view).updateClock();
    }

    void playHubBuddy (void* view, int action)
    {
        auto* stage = stageOf (view);
        if (stage == nullptr || ! stage->enabled)
            return;

        auto& buddy = stage->buddy;
        if (action == 1)
        {
            buddy.setCatch (! buddy.catchMode);
            return;
        }
        // Laughing leaves the Catch game as it is, whereas a tune ends it first.
        if (action == 3)
        {
            stage->laughBurst();
            return;
        }
        buddy.setCatch (false);
        stage->tunePlaying = true;
        stage->play (stage->pickTune());
    }

    void setBuddyObstacles (void* view, const double* rectangles, int count)
    {
        auto* stage = stageOf (view);
        if (stage == nullptr)
            return;
        std::vector<juce::Rectangle<double>> areas;
        // `count` is the number of rectangles, so the array must hold four times as many values:
        // rectangle 1 is read from indices 4 to 7. A count of zero passes on an empty list.
        for (int i = 0; i < count; ++i)
            areas.emplace_back (rectangles[4 * i], rectangles[4 * i + 1], rectangles[4 * i + 2], rectangles[4 * i + 3]);
        stage->setObstacles (areas);
    }

    int buddyHit (void* view, double x, double y)
    {
        auto* stage = stageOf (view);
        if (stage == nullptr || ! stage->enabled || closeUpRunning (*stage) || ! stage->buddy.isVisible())
            return 0;
        // Fractions are dropped and the right and bottom edges lie outside: with bounds from x = 4
        // and a width of 36, 39.9 hits and 40 misses.
        return stage->buddy.getBounds().contains (static_cast<int> (x), static_cast<int> (y)) ? 1 : 0;
    }

    void resizeHubBuddy (void* view)
    {
        auto* stage = stageOf (view);
        if (stage == nullptr)
            return;
        auto& hostView = host (view);
        // The stage is resized first because the test below reads its new height.
        stage->setBounds (0, 0, hostView.getWidth(), hostView.getHeight());

        auto& buddy = stage->buddy;
        // A mascot 48 high needs a stage of at least 52: placed at y = 3 it ends at 51, leaving a
        // unit below. One already visible is not moved here.
        if (stage->enabled && ! buddy.isVisible() && stage->getHeight() >= buddy.getHeight() + 4)
        {
            buddy.setTopLeftPosition (4, 3);
            buddy.setVisible (true);
        }
    }
}
