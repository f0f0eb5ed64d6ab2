#pragma once

#include "BuddySettingsPanel.h"
#include "mascot/BuddyControl.h"
#include "platform/threads/MessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tsh
{
/**
    The "Kiko" button of the bottom bar; it shows the mascot's settings in a popover while
    `settings` is on. The bar owns the popover: it goes at the latest with the bar.
*/
class BuddyBar final : public juce::Component, private juce::Timer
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
    void closePopover();
    /** A popover closes when another program becomes the active one, as a popover does. */
    void timerCallback() override;

    BuddyControl& control;
    juce::TextButton kiko{"Kiko"};
    std::unique_ptr<juce::Component> popoverContent;
    std::unique_ptr<juce::CallOutBox> popover;
    Observation settingsObservation;
    LifetimeGuard lifetime;
};
} // namespace tsh
