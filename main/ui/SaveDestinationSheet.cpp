/*
 * Shows a modal sheet over its window and hands the result back through a callback. After
 * construction begin() must be called: it attaches the sheet, starts following the window's size
 * and enters the modal state. Save, Return and a double click go through save(), Cancel and Escape
 * through dismiss(). Both paths meet in answer(), which takes the sheet down before it calls back.
 */
#include "SaveDestinationSheet.h"

namespace tsh
{
namespace
{
    constexpr int panelWidth = 560, panelHeight = 400, margin = 16, buttonWidth = 96, buttonHeight = 28;
    constexpr int browserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                               | juce::FileBrowserComponent::doNotClearFileNameOnRootChange;
} // namespace

/** Keeps the sheet over the window's whole area when the window is resized. */
struct SaveDestinationSheet::Follower final : juce::ComponentListener
{
    explicit Follower (SaveDestinationSheet& s) : sheet (s) { sheet.window.addComponentListener (this); }
    // Resetting the follower ends the notifications, so the window must still exist at that
    // moment.
    ~Follower() override { sheet.window.removeComponentListener (this); }
    void componentMovedOrResized (juce::Component&, bool, bool) override { sheet.setBounds (sheet.window.getLocalBounds()); }
    SaveDestinationSheet& sheet;
};

SaveDestinationSheet::SaveDestinationSheet (juce::Component& parentWindow, const std::filesystem::path& folder,
                                            const std::string& proposedName, Closed onClosed)
    : window (parentWindow)
    , closed (std::move (onClosed))
    , files (browserFlags, juce::File (juce::String ((folder / proposedName).string())), nullptr, nullptr)
{
    setName ("Save");
    setTitle ("Save");
    heading.setFont (juce::Font (17.0f, juce::Font::bold));
    addAndMakeVisible (heading);
    addAndMakeVisible (files);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (saveButton);
    // Neither button takes the keyboard focus, so a click on one leaves it in the name field.
    saveButton.setWantsKeyboardFocus (false);
    cancelButton.setWantsKeyboardFocus (false);
    cancelButton.onClick = [this] { dismiss(); };
    saveButton.onClick = [this] { save(); };
    files.addListener (this);
}

SaveDestinationSheet::~SaveDestinationSheet()
{
    files.removeListener (this);
    // This only takes the sheet down; the callback is not called from here.
    end();
}

void SaveDestinationSheet::begin()
{
    window.addAndMakeVisible (this);
    follower = std::make_unique<Follower> (*this);
    // The follower reacts to later changes only, so the first size is set directly.
    setBounds (window.getLocalBounds());
    toFront (true);
    // The modal state is told not to take the focus, because the name field grabs it next.
    enterModalState (false);
    // The browser's only text field is the file name.
    for (auto* child : files.getChildren())
        if (auto* name = dynamic_cast<juce::TextEditor*> (child))
            name->grabKeyboardFocus();
}

void SaveDestinationSheet::dismiss()
{
    answer (std::nullopt);
}

void SaveDestinationSheet::save()
{
    auto chosen = files.getSelectedFile (0);
    if (chosen == juce::File() || chosen.isDirectory())
        return; // nothing named yet: the sheet stays
    answer (std::filesystem::path (chosen.getFullPathName().toStdString()));
}

void SaveDestinationSheet::answer (std::optional<std::filesystem::path> chosen)
{
    if (closed == nullptr)
        return;
    // The callback is moved out first, so a second answer() during end() or the reply finds null
    // and returns. The reply runs last, from a local variable, and no member is used after it.
    auto reply = std::exchange (closed, nullptr);
    end();
    reply (std::move (chosen));
}

// May run twice, from answer() and then from the destructor, so each step copes with being already
// done.
void SaveDestinationSheet::end()
{
    follower.reset();
    if (isCurrentlyModal (false))
        exitModalState (0);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

bool SaveDestinationSheet::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        dismiss();
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        save();
        return true;
    }
    return false;
}

void SaveDestinationSheet::resized()
{
    // Centred across the window and a tenth of its height down: in 1000 x 700 the panel spans 220
    // to 780 and 70 to 470.
    auto panel = juce::Rectangle<int> (panelWidth, panelHeight).withCentre ({ getWidth() / 2, 0 }).withY (std::max (0, getHeight() / 10));
    auto area = panel.reduced (margin);
    heading.setBounds (area.removeFromTop (24));
    auto buttons = area.removeFromBottom (buttonHeight);
    saveButton.setBounds (buttons.removeFromRight (buttonWidth));
    buttons.removeFromRight (8);
    cancelButton.setBounds (buttons.removeFromRight (buttonWidth));
    area.removeFromBottom (margin);
    files.setBounds (area);
}

void SaveDestinationSheet::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.25f));
    // The children fill the panel up to its margin, so their union, widened by that margin, gives
    // back the panel of resized().
    auto panel = files.getBounds().getUnion (heading.getBounds()).getUnion (saveButton.getBounds()).expanded (margin);
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (panel);
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.drawRect (panel.expanded (1));
}
} // namespace tsh
