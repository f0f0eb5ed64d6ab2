/*
 * Asks where to save a file: a panel with a place list, a file browser and two buttons, held by a
 * sheet that is modal to its window. Choosing a place moves the browser's root. Save takes the
 * file from the browser, while Cancel and Escape give none. Both outcomes meet in answer(), which
 * takes the sheet off the window before it calls the callback.
 */
#include "SaveDestinationSheet.h"
#include "ui/controls/ReadingOrderFocus.h"
#include "ui/look/HubTheme.h"

namespace tsh
{
namespace
{
    constexpr int margin = 16, buttonWidth = 96, buttonHeight = 28, headingHeight = 28;
    constexpr int browserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                 juce::FileBrowserComponent::doNotClearFileNameOnRootChange;
} // namespace

SaveDestinationPanel::SaveDestinationPanel (const std::filesystem::path& folder, const std::string& proposedName,
                                            std::vector<Place> userPlaces)
    : places (std::move (userPlaces))
    , files (browserFlags, juce::File (juce::String ((folder / proposedName).string())), nullptr, nullptr)
{
    setTitle ("Save");
    heading.setFont (juce::Font (22.0f, juce::Font::bold));
    for (auto* child : std::initializer_list<juce::Component*>{&heading, &places, &files, &cancelButton, &saveButton})
        addAndMakeVisible (child);
    // resized() goes by this visibility and panelWidth() by the list being empty, so the two must
    // keep agreeing.
    places.setVisible (! places.places().empty());
    // The browser keeps the name typed so far while it moves to another folder.
    places.onChoose = [this] (const std::filesystem::path& place) { files.setRoot (juce::File (juce::String (place.string()))); };
    // A click presses them but leaves the focus in the name field, where Return means "Save".
    focusByTabOnly (saveButton);
    focusByTabOnly (cancelButton);
}

juce::TextEditor* SaveDestinationPanel::nameField() const
{
    // The browser's text field is found by its type among the direct children, so callers must
    // cope with nullptr.
    for (auto* child : files.getChildren())
        if (auto* name = dynamic_cast<juce::TextEditor*> (child))
            return name;
    return nullptr;
}

void SaveDestinationPanel::resized()
{
    auto area = getLocalBounds().reduced (margin);
    heading.setBounds (area.removeFromTop (headingHeight));
    auto buttons = area.removeFromBottom (buttonHeight);
    saveButton.setBounds (buttons.removeFromRight (buttonWidth));
    buttons.removeFromRight (8);
    cancelButton.setBounds (buttons.removeFromRight (buttonWidth));
    area.removeFromBottom (margin);
    if (places.isVisible())
    {
        places.setBounds (area.removeFromLeft (PlacesList::width));
        area.removeFromLeft (margin);
    }
    files.setBounds (area);
}

int SaveDestinationPanel::panelWidth() const
{
    // With places the panel grows by 150 + 16 = 166, exactly what resized() takes from the
    // browser's left.
    return width + (places.places().empty() ? 0 : PlacesList::width + margin);
}

void SaveDestinationPanel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

// The base receives content before it is constructed and may only keep the reference until
// begin().
SaveDestinationSheet::SaveDestinationSheet (juce::Component& parentWindow, const std::filesystem::path& folder,
                                            const std::string& proposedName, Closed onClosed, std::vector<Place> places)
    : WindowSheet (content, parentWindow, currentPalette().dimming)
    , content (folder, proposedName, std::move (places))
    , closed (std::move (onClosed))
{
    setName ("Save");
    setTitle ("Save");
    content.cancelButton.onClick = [this] { dismiss(); };
    content.saveButton.onClick = [this] { save(); };
    content.files.addListener (this);
    // The name field takes Escape for itself; here it closes the sheet, as everywhere else in it.
    if (auto* name = content.nameField())
        name->onEscapeKey = [this] { dismiss(); };
}

SaveDestinationSheet::~SaveDestinationSheet()
{
    // The base destructor calls end() too, but by then content is gone, so the sheet leaves the
    // window here first. Closing this way does not call the callback.
    content.files.removeListener (this);
    end();
}

void SaveDestinationSheet::focusFirstControl()
{
    if (auto* name = content.nameField())
        name->grabKeyboardFocus();
}

void SaveDestinationSheet::dismiss()
{
    answer (std::nullopt);
}

void SaveDestinationSheet::save()
{
    auto chosen = content.files.getSelectedFile (0);
    // A folder is no answer, and an empty name resolves to one: the sheet stays open.
    if (chosen == juce::File() || chosen.isDirectory())
        return;
    answer (std::filesystem::path (chosen.getFullPathName().toStdString()));
}

void SaveDestinationSheet::answer (std::optional<std::filesystem::path> chosen)
{
    if (closed == nullptr)
        return;
    // The callback is moved out before anything else happens, so a second answer, even one made
    // during the reply, returns above. No member is touched after the reply.
    auto reply = std::exchange (closed, nullptr);
    end();
    reply (std::move (chosen));
}

bool SaveDestinationSheet::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        dismiss();
        return true;
    }
    return WindowSheet::keyPressed (key);
}
} // namespace tsh
