/*
 * Shows a file browser in a sheet and turns the user's choice into a single answer. The question's
 * mode decides the browser's flags, its starting point, the filter, the button text and what
 * counts as a valid choice. The confirm button and a double click lead through confirm() and
 * chosenFile(), while Cancel and Escape go through dismiss(). Both ways end in answer(), which
 * takes the callback out, ends the sheet and only then replies.
 */
#include "FileSheet.h"
#include "ui/controls/ReadingOrderFocus.h"
#include "ui/look/HubTheme.h"

namespace tsh
{
namespace
{
    constexpr int margin = 16, buttonWidth = 96, buttonHeight = 28, headingHeight = 28;

    bool saving (const FileQuestion& question)
    {
        return question.mode == FileQuestion::Mode::save;
    }

    int browserFlags (const FileQuestion& question)
    {
        if (question.mode == FileQuestion::Mode::folder)
            return juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
        return (saving (question) ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode) |
               juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::doNotClearFileNameOnRootChange;
    }

    /** The browser starts on the proposed name in the folder when saving, on the folder when opening. */
    juce::File browserStart (const FileQuestion& question)
    {
        // For a path that is not a folder, the browser shows the parent and puts the last part in
        // the name field: "a.pkg" in /home/x opens /home/x with "a.pkg" typed.
        return juce::File (
            juce::String ((saving (question) ? question.folder / question.proposedName : question.folder).string()));
    }

    const char* confirmText (const FileQuestion& question)
    {
        switch (question.mode)
        {
            case FileQuestion::Mode::save:
                return "Save";
            case FileQuestion::Mode::open:
                return "Open";
            case FileQuestion::Mode::folder:
                return "Choose";
        }
        return "Open";
    }

    std::unique_ptr<juce::WildcardFileFilter> filterOf (const FileQuestion& question)
    {
        // Without a filter the browser shows every file. The "*" below is the pattern for folders,
        // which stay visible so that the user can move through them.
        if (question.mode != FileQuestion::Mode::open || question.pattern.empty())
            return nullptr;
        return std::make_unique<juce::WildcardFileFilter> (juce::String (question.pattern), "*", juce::String (question.title));
    }
} // namespace

FileSheetPanel::FileSheetPanel (const FileQuestion& question, std::vector<Place> userPlaces)
    : filter (filterOf (question))
    , heading ({}, juce::String (question.title))
    , places (std::move (userPlaces))
    , files (browserFlags (question), browserStart (question), filter.get(), nullptr)
    , confirmButton (confirmText (question))
{
    setTitle (juce::String (question.title));
    if (question.mode == FileQuestion::Mode::folder)
        files.setFilenameBoxLabel ("folder:"); // a name typed there is a folder inside the one shown
    heading.setFont (juce::Font (22.0f, juce::Font::bold));
    for (auto* child : std::initializer_list<juce::Component*>{&heading, &places, &files, &cancelButton, &confirmButton})
        addAndMakeVisible (child);
    places.setVisible (! places.places().empty());
    // The browser keeps the name typed so far while it moves to another folder.
    places.onChoose = [this] (const std::filesystem::path& place) { files.setRoot (juce::File (juce::String (place.string()))); };
    // A click presses them but leaves the focus where it was, where Return means "Save" or "Open".
    focusByTabOnly (confirmButton);
    focusByTabOnly (cancelButton);
}

// JUCE's browser offers no access to its name field, so it is looked up by type among the direct
// children. Callers have to allow for null.
juce::TextEditor* FileSheetPanel::nameField() const
{
    for (auto* child : files.getChildren())
        if (auto* name = dynamic_cast<juce::TextEditor*> (child))
            return name;
    return nullptr;
}

juce::Component* FileSheetPanel::fileList() const
{
    // The display type is not itself a Component, though the lists JUCE makes are both; hence the
    // cast across, which can give null.
    auto* display = files.getDisplayComponent();
    return dynamic_cast<juce::Component*> (display);
}

// Heading, buttons and places are cut from the edges and the browser takes the rest. At the
// panel's own size that is 528 by 296 pixels, with or without places, because panelWidth() adds
// just what the places and their margin take.
void FileSheetPanel::resized()
{
    auto area = getLocalBounds().reduced (margin);
    heading.setBounds (area.removeFromTop (headingHeight));
    auto buttons = area.removeFromBottom (buttonHeight);
    confirmButton.setBounds (buttons.removeFromRight (buttonWidth));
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

int FileSheetPanel::panelWidth() const
{
    return width + (places.places().empty() ? 0 : PlacesList::width + margin);
}

void FileSheetPanel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

// The base is constructed before `content`, so during its own construction it may keep the
// reference but not use the panel.
FileSheet::FileSheet (juce::Component& parentWindow, const FileQuestion& question, Closed onClosed, std::vector<Place> places)
    : WindowSheet (content, parentWindow, currentPalette().dimming)
    , mode (question.mode)
    , content (question, std::move (places))
    , closed (std::move (onClosed))
{
    setName (juce::String (question.title));
    setTitle (juce::String (question.title));
    content.cancelButton.onClick = [this] { dismiss(); };
    content.confirmButton.onClick = [this] { confirm(); };
    content.files.addListener (this);
    // The name field takes Escape for itself; here it closes the sheet, as everywhere else in it.
    if (auto* name = content.nameField())
        name->onEscapeKey = [this] { dismiss(); };
}

FileSheet::~FileSheet()
{
    // Members are destroyed after this body, so the browser still exists here and can be told to
    // drop its listener.
    content.files.removeListener (this);
    end();
}

void FileSheet::focusFirstControl()
{
    // Saving starts with the name to type; opening with the files to pick from.
    auto* first = mode == FileQuestion::Mode::save ? static_cast<juce::Component*> (content.nameField()) : content.fileList();
    if (first != nullptr)
        first->grabKeyboardFocus();
}

void FileSheet::dismiss()
{
    answer (std::nullopt);
}

// Gives the path to answer with, or none while the browser shows nothing that fits the mode.
std::optional<std::filesystem::path> FileSheet::chosenFile() const
{
    auto chosen = content.files.getSelectedFile (0);
    if (mode == FileQuestion::Mode::folder)
    {
        // With a file selected, or nothing, the answer is the folder being shown. The check below
        // covers a shown folder that no longer exists.
        auto folder = chosen.isDirectory() ? chosen : content.files.getRoot();
        if (! folder.isDirectory())
            return std::nullopt;
        return std::filesystem::path (folder.getFullPathName().toStdString());
    }
    if (chosen == juce::File() || chosen.isDirectory())
        return std::nullopt;
    // A name can also be typed, past what the list offers, so existence and pattern are checked
    // here. Saving skips both, as its file is normally a new one.
    if (mode == FileQuestion::Mode::open && ! (chosen.existsAsFile() && content.files.isFileSuitable (chosen)))
        return std::nullopt;
    return std::filesystem::path (chosen.getFullPathName().toStdString());
}

void FileSheet::confirm()
{
    // Without a valid choice nothing happens and the sheet stays open for another try.
    if (auto chosen = chosenFile())
        answer (std::move (chosen));
}

void FileSheet::answer (std::optional<std::filesystem::path> chosen)
{
    // An empty `closed` means the answer was already given, as when a second click follows a
    // double click.
    if (closed == nullptr)
        return;
    // The callback is moved to a local before the sheet ends. A nested call then finds `closed`
    // empty, and the reply may even destroy the sheet, since no member is touched after it.
    auto reply = std::exchange (closed, nullptr);
    end();
    reply (std::move (chosen));
}

bool FileSheet::keyPressed (const juce::KeyPress& key)
{
    // Escape is taken before the base sees it, so that it gives the same answer as "Cancel"; other
    // keys go on to the base.
    if (key == juce::KeyPress::escapeKey)
    {
        dismiss();
        return true;
    }
    return WindowSheet::keyPressed (key);
}
} // namespace tsh
