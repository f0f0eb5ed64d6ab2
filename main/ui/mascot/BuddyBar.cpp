#include "BuddyBar.h"

#include "ui/controls/FocusReturn.h"
#include "ui/controls/ReadingOrderFocus.h"
#include "ui/look/HubLookAndFeel.h"

namespace tsh
{
namespace
{
    /** The popover's content; closing the popover in any way turns the model's `settings` off. */
    class PopoverContent final : public juce::Component
    {
    public:
        /** Made as the popover opens: the control focused then gets the focus back when it closes. */
        explicit PopoverContent (BuddyControl& settings)
            : control (settings)
            , panel (settings)
        {
            addAndMakeVisible (panel);
            setSize (panel.getWidth(), panel.getHeight());
        }

        ~PopoverContent() override
        {
            if (control.settings)
                control.settings = false;
        }

        BuddySettingsPanel& settingsPanel() { return panel; }

    private:
        FocusReturn focusReturn;
        BuddyControl& control;
        BuddySettingsPanel panel;
    };
} // namespace

BuddyBar::BuddyBar (BuddyControl& settings)
    : control (settings)
{
    kiko.setTooltip ("Customise Kiko");
    focusByTabOnly (kiko);
    kiko.onClick = [this] { control.settings = ! control.settings; };
    addAndMakeVisible (kiko);
    settingsObservation = control.settings.observe ([this] (bool) { showOrDismissPopover(); });
}

BuddyBar::~BuddyBar()
{
    settingsObservation.reset();
    if (popover != nullptr)
        delete popover.getComponent();
}

int BuddyBar::preferredWidth() const
{
    return textWidth (TextStyle::control(), kiko.getButtonText()) + 24;
}

void BuddyBar::resized()
{
    kiko.setBounds (getLocalBounds().withSizeKeepingCentre (preferredWidth(), std::min (getHeight(), 24)));
}

BuddySettingsPanel* BuddyBar::panel() const
{
    if (popover == nullptr)
        return nullptr;
    auto* content = dynamic_cast<PopoverContent*> (popover->getChildComponent (0));
    return content != nullptr ? &content->settingsPanel() : nullptr;
}

void BuddyBar::showOrDismissPopover()
{
    if (! control.settings)
    {
        if (popover != nullptr)
            popover->dismiss();
        return;
    }
    if (popover != nullptr)
        return;

    // Shown inside the window, pointing at the button.
    auto* parent = getTopLevelComponent();
    const auto anchor = parent != this ? parent->getLocalArea (&kiko, kiko.getLocalBounds()) : kiko.getScreenBounds();
    popover = &juce::CallOutBox::launchAsynchronously (std::make_unique<PopoverContent> (control), anchor,
                                                       parent != this ? parent : nullptr);
    if (auto* shown = panel())
        focusFirstControlIn (*shown);
}
} // namespace tsh
