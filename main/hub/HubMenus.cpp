#include "HubMenus.h"

namespace tsh
{
namespace
{
    namespace Ids = juce::StandardApplicationCommandIDs;

    juce::TextEditor* focusedTextField()
    {
        return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    }
} // namespace

HubMenus::HubMenus (juce::ApplicationCommandManager& commandManager)
    : commands (commandManager)
{
    setApplicationCommandManagerToWatch (&commands);
}

juce::StringArray HubMenus::getMenuBarNames()
{
    return {applicationMenuTitle, editMenuTitle};
}

juce::PopupMenu HubMenus::getMenuForIndex (int index, const juce::String&)
{
    juce::PopupMenu menu;
    if (index == 0)
    {
        menu.addCommandItem (&commands, Ids::quit);
    }
    else if (index == 1)
    {
        for (auto id : {Ids::cut, Ids::copy, Ids::paste, Ids::selectAll})
            menu.addCommandItem (&commands, id);
    }
    return menu;
}

HubCommands::HubCommands (std::function<void()> quitProgram)
    : quit (std::move (quitProgram))
{
}

void HubCommands::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    ids.addArray ({Ids::quit, Ids::cut, Ids::copy, Ids::paste, Ids::selectAll});
}

void HubCommands::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    const auto command = juce::ModifierKeys::commandModifier;

    switch (id)
    {
        case Ids::quit:
            info.setInfo ("Quit Tindle Sounds Hub", {}, "Application", 0);
            info.addDefaultKeypress ('q', command);
            break;
        case Ids::cut:
            info.setInfo ("Cut", {}, "Edit", 0);
            info.addDefaultKeypress ('x', command);
            break;
        case Ids::copy:
            info.setInfo ("Copy", {}, "Edit", 0);
            info.addDefaultKeypress ('c', command);
            break;
        case Ids::paste:
            info.setInfo ("Paste", {}, "Edit", 0);
            info.addDefaultKeypress ('v', command);
            break;
        case Ids::selectAll:
            info.setInfo ("Select All", {}, "Edit", 0);
            info.addDefaultKeypress ('a', command);
            break;
        default:
            break;
    }
}

bool HubCommands::perform (const InvocationInfo& invocation)
{
    if (invocation.commandID == Ids::quit)
    {
        quit();
        return true;
    }

    auto* field = focusedTextField();
    if (field == nullptr)
        return false;

    switch (invocation.commandID)
    {
        case Ids::cut:
            field->cutToClipboard();
            return true;
        case Ids::copy:
            field->copyToClipboard();
            return true;
        case Ids::paste:
            field->pasteFromClipboard();
            return true;
        case Ids::selectAll:
            field->selectAll();
            return true;
        default:
            return false;
    }
}
} // namespace tsh
