#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tsh
{
/**
    The transparent layer over the whole library screen where the mascot lives. It receives the
    screen's reserved rectangles (in its own coordinates) on every layout; clicks fall through it.
*/
class HubRoamingLayer : public juce::Component
{
public:
    HubRoamingLayer();

    void setAreas (std::vector<juce::Rectangle<double>>);
    const std::vector<juce::Rectangle<double>>& areas() const { return reserved; }

    /** Called after the areas changed; the mascot's host listens here. */
    std::function<void()> onAreasChanged;

private:
    std::vector<juce::Rectangle<double>> reserved;
};
} // namespace tsh
