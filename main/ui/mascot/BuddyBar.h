#pragma once

#include "BuddySettingsPanel.h"
#include "mascot/BuddyControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/** The "Kiko" button of the bottom bar; it shows the mascot's settings in a popover while `settings` is on. */
class BuddyBar final : public juce::Component
{
public:
    explicit BuddyBar (BuddyControl&);
    ~BuddyBar() override;

    int preferredWidth() const;
    void resized() override;

    juce::TextButton& button() { return kiko; }
    /** The popover's panel while it shows. */
    BuddySettingsPanel* panel() const;

private:
    void showOrDismissPopover();

    BuddyControl& control;
    juce::TextButton kiko{"Kiko"};
    juce::Component::SafePointer<juce::CallOutBox> popover; // it deletes itself when dismissed; nothing is posted through it
    Observation settingsObservation;
};
} // namespace tsh
