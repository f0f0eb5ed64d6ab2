#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/**
    The menu bar: the application menu with "Quit Tindle Sounds Hub" and the Edit menu whose
    items reach the focused text field. Items are commands, so the same shortcuts work from the
    keyboard.
*/
class HubMenus final : public juce::MenuBarModel
{
public:
    explicit HubMenus (juce::ApplicationCommandManager&);

    static constexpr const char* applicationMenuTitle = "Tindle Sounds Hub";
    static constexpr const char* editMenuTitle = "Edit";

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int index, const juce::String& name) override;
    void menuItemSelected (int, int) override {}

private:
    juce::ApplicationCommandManager& commands;
};

/**
    Handles the program's commands: quitting, and the clipboard commands for the focused text
    field. A menu opened from the menu bar takes the focus away from the field while it is open,
    so the field that had it last stays the Edit items' target until another control takes it.
    The Edit items are disabled while no text field is their target.
*/
class HubCommands final : public juce::ApplicationCommandTarget, private juce::FocusChangeListener
{
public:
    explicit HubCommands (std::function<void()> quit);
    ~HubCommands() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    juce::TextEditor* editTarget() const;

    std::function<void()> quit;
    juce::Component::SafePointer<juce::TextEditor> lastTextField;
};
} // namespace tsh
