/*
 * Builds a column of toggles, pickers and buttons and ties each setting to one published value of
 * the model. The constructor fills the pickers, binds the controls, subscribes to the model and
 * then calls refresh() once, so stored values show from the start. A user's change is written
 * straight into the model. A change in the model brings refresh(), which sets the controls without
 * notifications, so the two directions do not chase each other.
 */
#include "BuddySettingsPanel.h"

#include "ui/controls/ReadingOrderFocus.h"

namespace tsh
{
namespace
{
    constexpr int rowHeight = 24;
    constexpr int labelWidth = 64;
    constexpr const char* closeUpHelp =
        "Kiko occasionally comes close to the screen and laughs when you move the pointer. Reduce motion turns this off.";

    /** A picker's option shown as its number with "%": "75%". */
    juce::String percent (int value)
    {
        return juce::String (value) + "%";
    }

    void addOptions (juce::ComboBox& picker, std::initializer_list<std::pair<int, juce::String>> options)
    {
        // JUCE reserves item id 0 for "nothing selected", so the ids are the values plus one.
        for (auto& [value, text] : options)
            picker.addItem (text, value + 1);
    }
} // namespace

BuddySettingsPanel::BuddySettingsPanel (BuddyControl& settings)
    : control (settings)
{
    addOptions (activity, {{0, "Calm"}, {1, "Playful"}, {2, "Lively"}});
    addOptions (volume, {{0, "Mute"}, {25, percent (25)}, {50, percent (50)}, {75, percent (75)}, {100, percent (100)}});
    addOptions (size, {{50, percent (50)},
                       {75, percent (75)},
                       {100, percent (100)},
                       {125, percent (125)},
                       {150, percent (150)},
                       {200, percent (200)},
                       {250, percent (250)},
                       {300, percent (300)}});
    comeCloser.setTooltip (closeUpHelp);
    comeCloser.setDescription (closeUpHelp);

    bindToggle (showKiko, control.enabled);
    bindToggle (playInstruments, control.instruments);
    bindToggle (sing, control.singing);
    bindToggle (reduceMotion, control.reduced);
    bindToggle (comeCloser, control.closeUp);
    bindPicker (activity, activityLabel, control.activity);
    bindPicker (volume, volumeLabel, control.volume);
    bindPicker (size, sizeLabel, control.size);

    // The two play buttons hold no value: they send an action, and refresh() only enables or
    // disables them.
    playCatch.onClick = [this] { control.play (BuddyAction::toggleCatch); };
    playTune.onClick = [this] { control.play (BuddyAction::tuneAndDance); };
    for (auto* button : {&playCatch, &playTune})
    {
        focusByTabOnly (*button);
        addAndMakeVisible (*button);
    }

    observations = control.observeChanges ([this] { refresh(); });
    refresh();
    // Sizing comes last because it runs resized(), which lays out the controls added above.
    setSize (width, preferredHeight());
}

BuddySettingsPanel::~BuddySettingsPanel() = default;

// JUCE flips the toggle before it calls onClick, so getToggleState() is already the new value. The
// handler keeps a reference to the setting, so the model has to outlive the panel.
void BuddySettingsPanel::bindToggle (juce::ToggleButton& toggle, Published<bool>& setting)
{
    focusByTabOnly (toggle);
    toggle.onClick = [&toggle, &setting] { setting = toggle.getToggleState(); };
    addAndMakeVisible (toggle);
}

void BuddySettingsPanel::bindPicker (juce::ComboBox& picker, juce::Label& label, Published<int>& setting)
{
    picker.setTitle (label.getText());
    // An attached label joins the picker's parent and stays at the picker's left by itself, so it
    // is neither added nor placed elsewhere in this panel.
    label.attachToComponent (&picker, true);
    label.setMinimumHorizontalScale (1.0f);
    picker.onChange = [&picker, &setting]
    {
        // Id 0 means that nothing is selected and must not become the value -1. Picking "75%"
        // gives id 76 and stores 75; picking the value already stored writes nothing.
        if (const auto id = picker.getSelectedId(); id != 0 && id - 1 != setting.get())
            setting = id - 1;
    };
    addAndMakeVisible (picker);
}

// Each control is set with dontSendNotification; otherwise onClick and onChange would run and
// write to the model while its values are being shown.
void BuddySettingsPanel::refresh()
{
    showKiko.setToggleState (control.enabled, juce::dontSendNotification);
    playInstruments.setToggleState (control.instruments, juce::dontSendNotification);
    sing.setToggleState (control.singing, juce::dontSendNotification);
    reduceMotion.setToggleState (control.reduced, juce::dontSendNotification);
    comeCloser.setToggleState (control.closeUp, juce::dontSendNotification);
    // A stored value the bar does not offer selects nothing rather than a wrong option.
    activity.setSelectedId (control.activity + 1, juce::dontSendNotification);
    // A stored volume of 60 asks for id 61, which no item has, so the box is left blank and the
    // model keeps its 60 until the user picks something.
    volume.setSelectedId (control.volume + 1, juce::dontSendNotification);
    size.setSelectedId (control.size + 1, juce::dontSendNotification);

    // "Show Kiko" is missing from this list on purpose: once disabled, it could not turn the
    // mascot back on from here. The labels are listed because they are siblings of the pickers,
    // not children.
    for (auto* item :
         std::initializer_list<juce::Component*>{&playInstruments, &sing, &reduceMotion, &comeCloser, &activity, &volume, &size,
                                                 &playCatch, &playTune, &activityLabel, &volumeLabel, &sizeLabel})
        item->setEnabled (control.enabled);
}

int BuddySettingsPanel::preferredHeight() const
{
    // Five toggles, three pickers and two buttons: 2 * 16 + 10 * 24 + 9 * 10 = 362 pixels. A
    // control added in resized() needs this count raised, or the last row gets no room.
    constexpr int rows = 10;
    return 2 * padding + rows * rowHeight + (rows - 1) * spacing;
}

void BuddySettingsPanel::resized()
{
    auto area = getLocalBounds().reduced (padding);
    // Cuts the next row off the top together with the gap below it. After the last row nothing is
    // left, and removing a gap from an empty area changes nothing.
    auto next = [&]
    {
        auto row = area.removeFromTop (rowHeight);
        area.removeFromTop (spacing);
        return row;
    };

    for (auto* toggle : {&showKiko, &playInstruments, &sing, &reduceMotion, &comeCloser})
        toggle->setBounds (next());
    // The trimmed 64 pixels are where the attached label goes: of the 203 inside the padding, the
    // picker gets 139.
    for (auto* picker : {&activity, &volume, &size})
        picker->setBounds (next().withTrimmedLeft (labelWidth));
    for (auto* button : {&playCatch, &playTune})
        button->setBounds (next());
}

std::unique_ptr<juce::ComponentTraverser> BuddySettingsPanel::createKeyboardFocusTraverser()
{
    return std::make_unique<ReadingOrderFocus>();
}
} // namespace tsh
