#include "BuddyBar.h"
#include "ReservedAreas.h"

#include "buddy/ModalCover.h"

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
            // Kiko walks on while its settings show, around them.
            reserveForHubControls (*this);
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
    stopTimer();
    settingsObservation.reset();
    closePopover();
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
    auto* content = dynamic_cast<PopoverContent*> (popoverContent.get());
    return content != nullptr ? &content->settingsPanel() : nullptr;
}

void BuddyBar::showOrDismissPopover()
{
    if (! control.settings)
    {
        // Maybe from one of the popover's own buttons: it closes once that click has returned.
        if (popover != nullptr)
            popover->dismiss();
        return;
    }
    if (popover != nullptr)
        return;

    // Shown inside the window, pointing at the button.
    auto* parent = getTopLevelComponent();
    const auto anchor = parent != this ? parent->getLocalArea (&kiko, kiko.getLocalBounds()) : kiko.getScreenBounds();
    popoverContent = std::make_unique<PopoverContent> (control);
    popover = std::make_unique<juce::CallOutBox> (*popoverContent, anchor, parent != this ? parent : nullptr);
    popover->setVisible (true);
    tn::ui::letMascotRunBeside (*popover);
    // However it is dismissed (a click outside, Escape, the model), the end of its modal state closes it.
    popover->enterModalState (true, juce::ModalCallbackFunction::create (lifetime.wrap ([this] (int) { closePopover(); })));
    startTimer (200);
    if (auto* shown = panel())
        focusFirstControlIn (*shown);
}

void BuddyBar::closePopover()
{
    stopTimer();
    // The box holds the content: it goes first. The content turns `settings` off as it goes.
    auto box = std::move (popover);
    auto content = std::move (popoverContent);
    box.reset();
    content.reset();
}

void BuddyBar::timerCallback()
{
    if (popover != nullptr && ! juce::Process::isForegroundProcess())
        popover->dismiss();
}
} // namespace tsh
