#pragma once

#include "Stage.h"
#include "WindowActivity.h"
#include "platform/threads/MessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tn::ui
{
/**
    The mascot's host: owns the stage, made the first time the view is in a window, and steps the
    mascot thirty times a second while its window is the active one, the view shows and no sheet,
    alert or popover but the mascot's own is up. Otherwise no timer runs at all and nothing of the
    mascot repaints, so a mascot nobody sees costs nothing; it goes on where it was when the clock
    starts again.
*/
class HubBuddyView final : public juce::Component, private juce::Timer, public WindowActivityListener
{
public:
    static constexpr int ticksPerSecond = 30;
    static constexpr double danceTempo = 115.0;
    static constexpr float tuneLevel = 0.09f;

    HubBuddyView();
    ~HubBuddyView() override;

    Stage* stage() { return stageComponent.get(); }

    /** Runs one tick now, as the clock would. */
    void tick();
    /** Starts the clock when ticks may run, stops it otherwise. */
    void updateClock();
    bool clockRunning() const { return isTimerRunning(); }

    void resized() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void windowActivityChanged() override { updateClock(); }

private:
    void timerCallback() override { tick(); }
    bool mayTick() const;
    void stopClock();
    /** Starts the clock again when the sheet, alert or popover covering the view goes. */
    void waitForCoverToGo();
    void joinedOrLeftWindow();

    std::unique_ptr<Stage> stageComponent;
    bool inWindow = false;
    juce::Component::SafePointer<juce::Component> awaitedCover; // only compared; nothing is posted through it
    tsh::LifetimeGuard lifetime;
};
} // namespace tn::ui
