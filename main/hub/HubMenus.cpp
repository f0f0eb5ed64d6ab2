#include "HubMenus.h"

namespace tsh
{
namespace
{
    namespace Ids = juce::StandardApplicationCommandIDs;

    juce::TextEditor* focusedTextField()
    {
        // Null when nothing has the focus, and also when the focused component is not a text
        // editor.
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
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

HubCommands::~HubCommands()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void HubCommands::globalFocusChanged (juce::Component* focused)
{
    // No component: the focus left the window (for an open menu); the field stays the target.
    if (auto* field = dynamic_cast<juce::TextEditor*> (focused))
        lastTextField = field;
    else if (focused != nullptr)
        lastTextField = nullptr;
}

juce::TextEditor* HubCommands::editTarget() const
{
    if (auto* field = focusedTextField())
        return field;
    if (lastTextField != nullptr && lastTextField->isShowing() && lastTextField->isEnabled())
        return lastTextField.getComponent();
    return nullptr;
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
    if (id != Ids::quit)
        info.setActive (editTarget() != nullptr);
}

bool HubCommands::perform (const InvocationInfo& invocation)
{
    if (invocation.commandID == Ids::quit)
    {
        quit();
        return true;
    }

    auto* field = editTarget();
    if (field == nullptr)
        return false;
    // Back to the field, as a menu item chosen with the mouse leaves it without the focus.
    field->grabKeyboardFocus();

    switch (invocation.commandID)
    {
        case Ids::cut:
            field->cutToClipboard();
            break;
        case Ids::copy:
            field->copyToClipboard();
            break;
        case Ids::paste:
            field->pasteFromClipboard();
            break;
        case Ids::selectAll:
            field->selectAll();
            break;
        default:
            return false;
    }
    // The field keeps a copy of its text that it brings up to date on later turns, and a copy made
    // while the menu had the focus would otherwise come back over the edit (a paste came back
    // empty): bring it up to date now.
    field->getTextValue();
    return true;
}
} // namespace tsh
