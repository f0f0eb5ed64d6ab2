/*
 * Keeps the latest list of areas, stored before the listener is called, and stays quiet when
 * nothing changed.
 */
#include "HubRoamingLayer.h"

namespace tsh
{
HubRoamingLayer::HubRoamingLayer()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

void HubRoamingLayer::setAreas (std::vector<juce::Rectangle<double>> areas)
{
    if (areas == reserved)
        return;
    reserved = std::move (areas);
    if (onAreasChanged)
        onAreasChanged();
}
} // namespace tsh
