#include "StageContainer.h"

#include "buddy/HubBuddy.h"

#include <utility>

namespace tsh
{
StageContainer::StageContainer()
    : host (static_cast<juce::Component*> (makeHubBuddy()))
{
    setInterceptsMouseClicks (true, true);
    addAndMakeVisible (*host);
}

bool StageContainer::hitTest (int x, int y)
{
    // JUCE's coordinates already have their origin at the top left, as the mascot's do.
    return buddyHit (buddy(), x, y) != 0;
}

void StageContainer::resized()
{
    host->setBounds (getLocalBounds());
    if (update)
        update();
}
} // namespace tsh

namespace tsh
{
void StageContainer::parentHierarchyChanged()
{
    // The host makes its stage when it joins a window, after this view hears of the change:
    // hand it the settings once that has happened.
    if (std::exchange (updatePosted, true))
        return;
    lifetime.post (
        [this]
        {
            updatePosted = false;
            if (update)
                update();
        });
}
} // namespace tsh
