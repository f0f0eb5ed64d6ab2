/*
 * Runs the stage from a timer that is on only while the view shows, its window is active and the
 * mascot is enabled. Changes of visibility, window or activity lead to `updateClock`, and `tick`
 * tests the same condition again before it steps the mascot. The stage is made on first entry into
 * a window and outlives later exits, which stop only the clock and the player.
 */
#include "HubBuddyView.h"
#include "HubBuddy.h"

namespace tn::ui
{
HubBuddyView::HubBuddyView()
{
    setInterceptsMouseClicks (true, true);
    setBounds (0, 0, 160, 60);
}

HubBuddyView::~HubBuddyView()
{
    stopTimer();
}

bool HubBuddyView::mayTick() const
{
    return stageComponent != nullptr && stageComponent->enabled && isShowing() && isInActiveWindow (*this);
}

void HubBuddyView::updateClock()
{
    if (mayTick())
    {
        if (! isTimerRunning())
            startTimerHz (ticksPerSecond);
    }
    else
    {
        stopTimer();
    }
}

void HubBuddyView::tick()
{
    if (! mayTick())
    {
        stopTimer();
        return;
    }
    auto& stage = *stageComponent;
    // The player may finish between two ticks; the flag has to drop before it picks the level
    // below.
    if (! stage.player.isPlaying())
        stage.tunePlaying = false;

    const auto pointer = stage.getMouseXYRelative();
    stage.buddy.step (stage, pointer, stage.tunePlaying ? tuneLevel : 0.0f, danceTempo);
    stage.guardOverlap();
}

void HubBuddyView::parentHierarchyChanged()
{
    const auto nowInWindow = getPeer() != nullptr;
    // Moves within a window call this too; only gaining or losing the peer counts.
    if (nowInWindow != inWindow)
    {
        inWindow = nowInWindow;
        joinedOrLeftWindow();
    }
}

void HubBuddyView::joinedOrLeftWindow()
{
    stopTimer();
    if (! inWindow)
    {
        if (stageComponent != nullptr)
            stageComponent->player.stop();
        return;
    }
    if (stageComponent == nullptr)
    {
        stageComponent = std::make_unique<Stage>();
        addAndMakeVisible (*stageComponent);
    }
    resizeHubBuddy (static_cast<juce::Component*> (this));
    updateClock();
}

void HubBuddyView::visibilityChanged()
{
    updateClock();
}

void HubBuddyView::resized()
{
    resizeHubBuddy (static_cast<juce::Component*> (this));
}
} // namespace tn::ui
