#include "HubBuddyView.h"
#include "HubBuddy.h"
#include "ModalCover.h"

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
    // A sheet is a child of the window, which stays the active one under it: the modal stack
    // tells that one is up.
    return stageComponent != nullptr && stageComponent->enabled && isShowing() && isInActiveWindow (*this) &&
           coveringModal (*this) == nullptr;
}

void HubBuddyView::updateClock()
{
    if (mayTick())
    {
        if (! isTimerRunning())
            startTimerHz (ticksPerSecond);
        return;
    }
    stopClock();
    waitForCoverToGo();
}

void HubBuddyView::stopClock()
{
    stopTimer();
    // A close-up in progress stands still, and nothing repaints it, until the next tick.
    if (stageComponent != nullptr)
        stageComponent->buddy.pauseDisplayRefresh();
}

void HubBuddyView::waitForCoverToGo()
{
    auto* cover = coveringModal (*this);
    if (cover == nullptr || cover == awaitedCover.getComponent())
        return;
    awaitedCover = cover;
    // JUCE calls this once the cover has left the modal stack, however it went.
    juce::ModalComponentManager::getInstance()->attachCallback (cover, juce::ModalCallbackFunction::create (lifetime.wrap (
                                                                           [this] (int)
                                                                           {
                                                                               awaitedCover = nullptr;
                                                                               updateClock();
                                                                           })));
}

void HubBuddyView::tick()
{
    if (! mayTick())
    {
        updateClock();
        return;
    }
    auto& stage = *stageComponent;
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
    stopClock();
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
