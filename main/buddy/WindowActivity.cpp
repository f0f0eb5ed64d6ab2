/*
 * Passes a change of activity down the component tree, parents before children, and answers
 * whether a view's window is active.
 */
#include "WindowActivity.h"

namespace tn::ui
{
namespace
{
    void announce (juce::Component& view)
    {
        if (auto* listener = dynamic_cast<WindowActivityListener*> (&view))
            listener->windowActivityChanged();
        for (auto* child : view.getChildren())
            announce (*child);
    }
} // namespace

void announceWindowActivity (juce::Component& window)
{
    announce (window);
}

bool isInActiveWindow (const juce::Component& view)
{
    auto* top = view.getTopLevelComponent();
    if (auto* window = dynamic_cast<juce::TopLevelWindow*> (top))
        return window->isActiveWindow();
    // A top component that is no `TopLevelWindow` counts as active while its native peer has the
    // focus.
    auto* peer = top != nullptr ? top->getPeer() : nullptr;
    return peer != nullptr && peer->isFocused();
}
} // namespace tn::ui
