#pragma once

#include "StageContainer.h"
#include "mascot/BuddyControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tsh
{
/**
    The mascot's place in the library screen: a container for its host view that hands the host
    the current settings and the reserved rectangles whenever either changes and after every
    layout. It points the settings model at the host while it exists.
*/
class BuddyStage final : public juce::Component
{
public:
    BuddyStage (BuddyControl&, std::function<bool()> systemMotion);
    ~BuddyStage() override;

    void setObstacles (std::vector<juce::Rectangle<double>>);
    /** The desktop's reduced-motion setting changed: the mascot is given its settings again. */
    void systemMotionChanged() { updateView(); }
    void resized() override;
    /** A screen reader finds Kiko as a picture titled "Kiko". */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    StageContainer& container() { return stageContainer; }

private:
    void updateView();

    BuddyControl& control;
    std::function<bool()> systemMotion;
    std::vector<juce::Rectangle<double>> obstacles;
    StageContainer stageContainer;
    std::shared_ptr<BuddyStageLink> link;
    std::vector<Observation> observations;
};
} // namespace tsh
