#pragma once

#include "mascot/BuddyControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tsh
{
/**
    The mascot's settings as the "Kiko" button's popover shows them: "Show Kiko", then the
    toggles, pickers and the two play buttons, all disabled (keeping their values) while the
    mascot is hidden. Every control writes to the model at once and follows it.
*/
class BuddySettingsPanel final : public juce::Component
{
public:
    static constexpr int width = 235, padding = 16, spacing = 10;

    explicit BuddySettingsPanel (BuddyControl&);
    ~BuddySettingsPanel() override;

    /** Shows the model's values. */
    void refresh();

    void resized() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // The controls, for the tests.
    juce::ToggleButton showKiko{"Show Kiko"}, playInstruments{"Play instruments"}, sing{"Sing"}, reduceMotion{"Reduce motion"},
        comeCloser{"Come closer and laugh"};
    juce::Label activityLabel{{}, "Activity"}, volumeLabel{{}, "Volume"}, sizeLabel{{}, "Size"};
    juce::ComboBox activity, volume, size;
    juce::TextButton playCatch{"Play / stop Catch Kiko"}, playTune{"Play a tune and dance"};

private:
    void bindToggle (juce::ToggleButton&, Published<bool>&);
    void bindPicker (juce::ComboBox&, juce::Label&, Published<int>&);
    int preferredHeight() const;

    BuddyControl& control;
    std::vector<Observation> observations;
};
} // namespace tsh
