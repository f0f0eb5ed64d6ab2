#pragma once

#include "delivery/Transfer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace tsh
{
/**
    The save sheet of a download: over the main window, modal to it, with a folder browser and a
    file name field holding the proposed name. It answers exactly once: the chosen file on "Save",
    none on "Cancel", Escape or dismiss(). It never asks about replacing a file: the transfer
    refuses an existing one itself.
*/
class SaveDestinationSheet final : public juce::Component, public SaveSheet, private juce::FileBrowserListener
{
public:
    using Closed = std::function<void (std::optional<std::filesystem::path>)>;

    SaveDestinationSheet (juce::Component& window, const std::filesystem::path& folder, const std::string& proposedName, Closed);
    ~SaveDestinationSheet() override;

    /** Attaches the sheet to the window and gives the name field the keyboard focus, its text selected. */
    void begin();

    void dismiss() override;
    /** Answers with the file the browser shows now, as "Save" does. */
    void save();

    juce::FileBrowserComponent& browser() { return files; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void inputAttemptWhenModal() override {}

private:
    // Return in the name field, or a double click on a file, saves as "Save" does.
    void fileDoubleClicked (const juce::File&) override { save(); }
    void selectionChanged() override {}
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void browserRootChanged (const juce::File&) override {}

    void answer (std::optional<std::filesystem::path>);
    void end();

    juce::Component& window;
    Closed closed;
    juce::Label heading { {}, "Save" };
    juce::FileBrowserComponent files;
    juce::TextButton cancelButton { "Cancel" }, saveButton { "Save" };

    struct Follower;
    std::unique_ptr<Follower> follower;
};
} // namespace tsh
