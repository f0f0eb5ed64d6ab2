#pragma once

#include "PlacesList.h"
#include "WindowSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tsh
{
/** What a file sheet asks for: where to save a new file, or which existing file to open. */
struct FileQuestion
{
    enum class Mode
    {
        save,
        open,
        /** One folder: the one selected in the browser, else the one it shows. */
        folder
    };

    Mode mode = Mode::save;
    std::string title;
    std::filesystem::path folder;
    /** The name the save sheet proposes. */
    std::string proposedName;
    /** The files the open sheet offers, as "*.pkg"; every file when empty. */
    std::string pattern;
};

/**
    A file sheet's panel: a heading, the user's places (when there are any) beside the folder
    browser with the file name, "Cancel" and "Save", "Open" or "Choose".
*/
class FileSheetPanel final : public juce::Component
{
    std::unique_ptr<juce::WildcardFileFilter> filter; // the browser holds it by pointer: built first, gone last

public:
    static constexpr int width = 560, height = 400;

    FileSheetPanel (const FileQuestion&, std::vector<Place> places);

    /** The browser's width, and the places' beside it when there are any. */
    int panelWidth() const;

    juce::Label heading;
    PlacesList places;
    juce::FileBrowserComponent files;
    juce::TextButton cancelButton{"Cancel"}, confirmButton;

    /** The browser's file name field. */
    juce::TextEditor* nameField() const;
    /** The browser's list of the folder's files. */
    juce::Component* fileList() const;

    void paint (juce::Graphics&) override;
    void resized() override;
};

/**
    A file sheet over the main window's content and modal to it only. It answers exactly once:
    the chosen file on "Save" or "Open" (or Return, or a double click on a file), none on
    "Cancel", Escape or dismiss(). Saving never asks about replacing a file: the transfer refuses
    an existing one; opening answers only with an existing file the question offers.
*/
class FileSheet : public WindowSheet, private juce::FileBrowserListener
{
public:
    using Closed = std::function<void (std::optional<std::filesystem::path>)>;

    /** The places are shown beside the browser, which moves to one when it is pressed. */
    FileSheet (juce::Component& window, const FileQuestion&, Closed, std::vector<Place> places = {});
    ~FileSheet() override;

    /** Answers none, as "Cancel" does. */
    virtual void dismiss();
    /** Answers with the file the browser shows now, as "Save" or "Open" does; nothing while there is none. */
    void confirm();

    juce::FileBrowserComponent& browser() { return content.files; }
    FileSheetPanel& panel() { return content; }

    bool keyPressed (const juce::KeyPress&) override;

private:
    void focusFirstControl() override;
    juce::Rectangle<int> panelSize() const override { return {content.panelWidth(), FileSheetPanel::height}; }

    void fileDoubleClicked (const juce::File&) override { confirm(); }
    void selectionChanged() override {}
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void browserRootChanged (const juce::File&) override {}

    std::optional<std::filesystem::path> chosenFile() const;
    void answer (std::optional<std::filesystem::path>);

    FileQuestion::Mode mode;
    FileSheetPanel content;
    Closed closed;
};
} // namespace tsh
