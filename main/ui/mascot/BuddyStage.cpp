#include "BuddyStage.h"

#include "buddy/HubBuddy.h"

namespace tsh
{
BuddyStage::BuddyStage (BuddyControl& settings, std::function<bool()> desktopReducesMotion)
    : control (settings)
    , systemMotion (std::move (desktopReducesMotion))
    , link (std::make_shared<BuddyStageLink> (
          BuddyStageLink{stageContainer.buddy(), &configureHubBuddy, &playHubBuddy, &resizeHubBuddy}))
{
    setInterceptsMouseClicks (false, true);
    setTitle ("Kiko");
    // What the stage holds (the host, the mascot, the areas it keeps clear of) is this one picture.
    stageContainer.setAccessible (false);
    addAndMakeVisible (stageContainer);
    observations = control.observeChanges ([this] { updateView(); });
    updateView();
}

BuddyStage::~BuddyStage() = default;

void BuddyStage::setObstacles (std::vector<juce::Rectangle<double>> areas)
{
    obstacles = std::move (areas);
    updateView();
}

void BuddyStage::resized()
{
    stageContainer.setBounds (getLocalBounds());
}

std::unique_ptr<juce::AccessibilityHandler> BuddyStage::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}

void BuddyStage::updateView()
{
    control.setStage (link);
    // Weak as the control's hold is; the update runs now or through the container's guard.
    stageContainer.update = [this, host = std::weak_ptr<BuddyStageLink> (link)]
    {
        auto view = host.lock();
        if (view == nullptr)
            return;
        control.apply (*view, systemMotion && systemMotion());

        std::vector<double> flat;
        flat.reserve (obstacles.size() * 4);
        for (auto& r : obstacles)
            flat.insert (flat.end(), {r.getX(), r.getY(), r.getWidth(), r.getHeight()});
        setBuddyObstacles (view->view, flat.data(), static_cast<int> (obstacles.size()));
    };
    stageContainer.update();
}
} // namespace tsh
