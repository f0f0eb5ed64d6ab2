#pragma once

#include "platform/threads/MessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tsh
{
/**
    Tells a screen when its reserved areas may have changed: whenever a marked view, or a view
    holding one, moves, changes size, shows, hides or gains or loses a child, under the screen or
    laid over it by its window. A game picked, a column scrolled, a popover or a sheet shown are
    all such changes, whoever made them. Many changes in one turn of the message loop are told
    once, on the next turn. Message thread only.
*/
class ReservedAreasFollower final : private juce::ComponentListener
{
public:
    ReservedAreasFollower (juce::Component& root, std::function<void()> changed);
    ~ReservedAreasFollower() override;

    ReservedAreasFollower (const ReservedAreasFollower&) = delete;
    ReservedAreasFollower& operator= (const ReservedAreasFollower&) = delete;

    /** Starts following the views that hold reserved areas now. */
    void follow();

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override { tellOnNextTurn(); }
    void componentVisibilityChanged (juce::Component&) override { tellOnNextTurn(); }
    void componentChildrenChanged (juce::Component&) override { tellOnNextTurn(); }
    void componentParentHierarchyChanged (juce::Component&) override { tellOnNextTurn(); }
    void componentBeingDeleted (juce::Component&) override;

    void tellOnNextTurn();
    void stopFollowing();

    juce::Component& root;
    std::function<void()> changed;
    std::vector<juce::Component*> followed; // each is dropped as it is deleted
    bool told = false;                      // a call is posted
    LifetimeGuard lifetime;
};
} // namespace tsh
