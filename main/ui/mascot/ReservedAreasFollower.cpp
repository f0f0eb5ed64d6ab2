/*
 * Listens to the views that hold reserved areas and turns their changes into one posted call. That
 * call first collects the views afresh, then tells the owner. The destructor takes the listener
 * off all views still followed.
 */
#include "ReservedAreasFollower.h"
#include "ReservedAreas.h"

#include <algorithm>
#include <utility>

namespace tsh
{
ReservedAreasFollower::ReservedAreasFollower (juce::Component& screen, std::function<void()> whenChanged)
    : root (screen)
    , changed (std::move (whenChanged))
{
    follow();
}

ReservedAreasFollower::~ReservedAreasFollower()
{
    stopFollowing();
}

void ReservedAreasFollower::follow()
{
    stopFollowing();
    followed = viewsHoldingReservedAreas (root);
    for (auto* view : followed)
        view->addComponentListener (this);
}

void ReservedAreasFollower::stopFollowing()
{
    for (auto* view : followed)
        view->removeComponentListener (this);
    followed.clear();
}

void ReservedAreasFollower::componentBeingDeleted (juce::Component& view)
{
    // The pointer has to go now: stopFollowing() would otherwise call into a deleted view on the
    // next turn.
    view.removeComponentListener (this);
    followed.erase (std::remove (followed.begin(), followed.end(), &view), followed.end());
    tellOnNextTurn();
}

void ReservedAreasFollower::tellOnNextTurn()
{
    // Only the first change posts a call; later ones find `told` set and return until that call
    // has run.
    if (std::exchange (told, true))
        return;
    lifetime.post (
        [this]
        {
            // Cleared before `changed` runs, so that a change made by the callback itself posts
            // another turn instead of being lost.
            told = false;
            // The views holding the areas may be others now: a row made, a popover opened.
            follow();
            if (changed)
                changed();
        });
}
} // namespace tsh
