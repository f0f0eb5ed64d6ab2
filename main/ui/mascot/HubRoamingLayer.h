#pragma once

#include "BuddyStage.h"
#include "mascot/BuddyControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tsh
{
/**
    The transparent layer over the whole library screen where the mascot lives. It receives the
    screen's reserved rectangles (in its own coordinates) on every layout. It holds the mascot
    only while "Show Kiko" is on; otherwise it holds nothing and no click stops here.
*/
class HubRoamingLayer final : public juce::Component
{
public:
    HubRoamingLayer (BuddyControl&, std::function<bool()> systemMotion);
    ~HubRoamingLayer() override;

    void setAreas (std::vector<juce::Rectangle<double>>);
    /** The desktop's reduced-motion setting changed: a shown mascot follows it now. */
    void systemMotionChanged();
    const std::vector<juce::Rectangle<double>>& areas() const { return reserved; }

    /** The mascot's stage while it is shown. */
    BuddyStage* stage() { return buddyStage.get(); }

    void resized() override;
    /** The layer itself is nothing to a screen reader; the mascot on it is. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void showOrRemoveStage();

    BuddyControl& control;
    std::function<bool()> systemMotion;
    std::vector<juce::Rectangle<double>> reserved;
    std::unique_ptr<BuddyStage> buddyStage;
    Observation enabledObservation;
};
} // namespace tsh
