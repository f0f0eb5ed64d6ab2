#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/**
    The tooltips of one window: a control's tip appears when the pointer has rested on it for the
    delay, and goes when the pointer leaves, presses or scrolls. Driven by the window's own mouse
    events, never by polling: no timer runs except the one delay while the pointer rests on a
    control that has a tip (JUCE's TooltipWindow polls every 123 ms, and its global mouse listener
    makes the desktop poll the pointer every 100 ms, for the whole run).
*/
class WindowTooltips final : public juce::Component, private juce::Timer
{
public:
    /** Shown inside the given component, watching the pointer over the whole window it is in. */
    WindowTooltips (juce::Component& shownIn, int delayMilliseconds);
    ~WindowTooltips() override;

    /** The tip on screen; empty when none is. */
    const juce::String& shownTip() const { return shown; }
    /** Whether a delay is running, the pointer resting on a control with a tip. */
    bool waiting() const { return isTimerRunning(); }

    void paint (juce::Graphics&) override;
    void parentHierarchyChanged() override;

private:
    /** The window's mouse events, its nested components' too. */
    struct Pointer final : juce::MouseListener
    {
        explicit Pointer (WindowTooltips& t)
            : tips (t)
        {
        }
        void mouseEnter (const juce::MouseEvent& e) override { tips.pointerOver (e); }
        void mouseMove (const juce::MouseEvent& e) override { tips.pointerOver (e); }
        void mouseExit (const juce::MouseEvent&) override { tips.pointerLeft(); }
        void mouseDown (const juce::MouseEvent&) override { tips.dismiss(); }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { tips.dismiss(); }
        WindowTooltips& tips;
    };

    static juce::String tipFor (juce::Component*);
    void watch (juce::Component* window);
    void pointerOver (const juce::MouseEvent&);
    void pointerLeft();
    void dismiss();
    void show();
    void hide();
    void timerCallback() override;

    const int delay;
    Pointer pointer{*this};
    juce::Component::SafePointer<juce::Component> watched, resting;
    juce::String restingTip, shown;
    juce::Point<int> restingAt;
    bool dismissed = false;
    juce::uint32 hiddenAt = 0;
};
} // namespace tsh
