#pragma once

#include "PlacesList.h"
#include "WindowSheet.h"
#include "delivery/Transfer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace tsh
{
/**
    The save sheet's panel: a heading, the user's places (when there are any) beside the folder
    browser with the file name, "Cancel" and "Save".
*/
class SaveDestinationPanel final : public juce::Component
{
public:
    static constexpr int width = 560, height = 400;

    SaveDestinationPanel (const std::filesystem::path& folder, const std::string& proposedName, std::vector<Place> places);

    /** The browser's width, and the places' beside it when there are any. */
    int panelWidth() const;

    juce::Label heading{{}, "Save"};
    PlacesList places;
    juce::FileBrowserComponent files;
    juce::TextButton cancelButton{"Cancel"}, saveButton{"Save"};

    /** The browser's file name field. */
    juce::TextEditor* nameField() const;

    void paint (juce::Graphics&) override;
    void resized() override;
};

/**
    The save sheet of a download, over the main window's content and modal to it only. It answers
    exactly once: the chosen file on "Save" (or Return in the name field), none on "Cancel",
    Escape or dismiss(). It never asks about replacing a file: the transfer refuses an existing one.
*/
class SaveDestinationSheet final : public WindowSheet, public SaveSheet, private juce::FileBrowserListener
{
public:
    using Closed = std::function<void (std::optional<std::filesystem::path>)>;

    /** The places are shown beside the browser, which moves to one when it is pressed. */
    SaveDestinationSheet (juce::Component& window, const std::filesystem::path& folder, const std::string& proposedName, Closed,
                          std::vector<Place> places = {});
    ~SaveDestinationSheet() override;

    void dismiss() override;
    /** Answers with the file the browser shows now, as "Save" does; nothing while no name is given. */
    void save();

    juce::FileBrowserComponent& browser() { return content.files; }
    SaveDestinationPanel& panel() { return content; }

    bool keyPressed (const juce::KeyPress&) override;

private:
    void focusFirstControl() override;
    juce::Rectangle<int> panelSize() const override { return {content.panelWidth(), SaveDestinationPanel::height}; }

    void fileDoubleClicked (const juce::File&) override { save(); }
    void selectionChanged() override {}
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void browserRootChanged (const juce::File&) override {}

    void answer (std::optional<std::filesystem::path>);

    SaveDestinationPanel content;
    Closed closed;
};
} // namespace tsh
