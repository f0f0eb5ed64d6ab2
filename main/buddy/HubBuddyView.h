#pragma once

#include "Stage.h"
#include "WindowActivity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tn::ui
{
/**
    The mascot's host: owns the stage, made the first time the view is in a window, and steps the
    mascot thirty times a second while its window is the active one and the view shows. Otherwise
    no timer runs at all, so a mascot nobody sees costs nothing.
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
    void joinedOrLeftWindow();

    std::unique_ptr<Stage> stageComponent;
    bool inWindow = false;
};
} // namespace tn::ui
