/*
 * Creates the mascot's stage when the `enabled` setting goes on and destroys it when it goes off.
 * The reserved rectangles are remembered here even while there is no stage, so that a stage made
 * later starts with the current ones. Layouts and motion changes are passed on only while a stage
 * exists.
 */
#include "HubRoamingLayer.h"

namespace tsh
{
HubRoamingLayer::HubRoamingLayer (BuddyControl& settings, std::function<bool()> desktopReducesMotion)
    : control (settings)
    , systemMotion (std::move (desktopReducesMotion))
{
    setInterceptsMouseClicks (false, true);
    enabledObservation = control.enabled.observe ([this] (bool) { showOrRemoveStage(); });
    showOrRemoveStage();
}

HubRoamingLayer::~HubRoamingLayer() = default;

void HubRoamingLayer::showOrRemoveStage()
{
    // Both sides agree when the stage already matches the setting, so a repeated call neither
    // rebuilds nor removes anything.
    if (control.enabled == (buddyStage != nullptr))
        return;
    if (! control.enabled)
    {
        buddyStage.reset();
        return;
    }
    buddyStage = std::make_unique<BuddyStage> (control, systemMotion);
    // The layer may have had its layout long ago, so the new stage gets its size here instead of
    // waiting for the next resized().
    buddyStage->setBounds (getLocalBounds());
    addAndMakeVisible (*buddyStage);
    buddyStage->setObstacles (reserved);
}

void HubRoamingLayer::setAreas (std::vector<juce::Rectangle<double>> areas)
{
    // Layouts often report the same rectangles; stopping here spares the stage from applying all
    // its settings again.
    if (areas == reserved)
        return;
    reserved = std::move (areas);
    if (buddyStage != nullptr)
        buddyStage->setObstacles (reserved);
}

void HubRoamingLayer::systemMotionChanged()
{
    if (buddyStage != nullptr)
        buddyStage->systemMotionChanged();
}

std::unique_ptr<juce::AccessibilityHandler> HubRoamingLayer::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

void HubRoamingLayer::resized()
{
    if (buddyStage != nullptr)
        buddyStage->setBounds (getLocalBounds());
}
} // namespace tsh
