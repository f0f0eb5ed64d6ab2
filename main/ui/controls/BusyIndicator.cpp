/*
 * Draws a three-quarter ring that a timer turns. Visibility itself is the busy state, so showing
 * it by other means than setBusy() would leave the timer stopped.
 */
#include "BusyIndicator.h"

namespace tsh
{
BusyIndicator::BusyIndicator (juce::Colour arcColour, bool reduceMotion)
    : colour (arcColour)
    , stillWhenBusy (reduceMotion)
{
    setInterceptsMouseClicks (false, false);
    setTitle ("Refreshing");
    setVisible (false);
}

void BusyIndicator::setBusy (bool shouldBeBusy)
{
    if (shouldBeBusy == isVisible())
        return;
    setVisible (shouldBeBusy);
    if (shouldBeBusy && ! stillWhenBusy)
        startTimerHz (30);
    else
        stopTimer();
}

void BusyIndicator::setLook (juce::Colour arcColour, bool reduceMotion)
{
    colour = arcColour;
    stillWhenBusy = reduceMotion;
    // The timer is decided again from the new setting, so a change takes effect while the
    // indicator is showing.
    if (isVisible() && ! stillWhenBusy)
        startTimerHz (30);
    else
        stopTimer();
    repaint();
}

bool BusyIndicator::turning() const
{
    return isTimerRunning();
}

void BusyIndicator::timerCallback()
{
    // At 30 steps a second this makes 10.5 radians, about 1.7 turns. The remainder keeps the angle
    // below one full turn.
    angle = std::fmod (angle + 0.35f, juce::MathConstants<float>::twoPi);
    repaint();
}

void BusyIndicator::paint (juce::Graphics& g)
{
    // In a 20 pixel view the radius is 8, and the 2 pixel stroke reaches 9 of the 10 available.
    const auto side = static_cast<float> (std::min (getWidth(), getHeight())) - 4.0f;
    const auto centre = getLocalBounds().toFloat().getCentre();
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, side / 2.0f, side / 2.0f, angle, 0.0f, juce::MathConstants<float>::pi * 1.5f, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

std::unique_ptr<juce::AccessibilityHandler> BusyIndicator::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::progressBar);
}
} // namespace tsh
