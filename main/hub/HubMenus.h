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

/** Handles the program's commands: quitting, and the clipboard commands for the focused text field. */
class HubCommands final : public juce::ApplicationCommandTarget
{
public:
    explicit HubCommands (std::function<void()> quit);

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

private:
    std::function<void()> quit;
};
} // namespace tsh
