#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/** A small spinning arc that says work is going on; still, as a partial ring, when motion is reduced. */
class BusyIndicator final : public juce::Component, private juce::Timer
{
public:
    BusyIndicator (juce::Colour, bool reduceMotion);

    /** Shows or hides it; it turns only while shown. */
    void setBusy (bool);
    /** Another colour and motion from now on (the desktop changed them); a turning arc stops or starts at once. */
    void setLook (juce::Colour, bool reduceMotion);
    bool busy() const { return isVisible(); }
    /** True while the arc turns: shown, and motion not reduced. */
    bool turning() const;
    juce::Colour arcColour() const { return colour; }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void timerCallback() override;

    juce::Colour colour;
    bool stillWhenBusy;
    float angle = 0.0f;
};
} // namespace tsh
