#pragma once

#include "delivery/DownloadList.h"
#include "ui/controls/FocusReturn.h"
#include "ui/controls/TextCell.h"
#include "ui/look/HubLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tsh
{
/** What the download list may ask of the controller. */
struct DownloadListActions
{
    std::function<void (const std::string& product)> cancel;
    std::function<void (const std::string& product)> resume;
    std::function<void (const std::filesystem::path&)> reveal;
    std::function<void()> cancelAll;
    /** The panel asks to be closed (Escape). */
    std::function<void()> close;
};

/** "1.2 MB of 50.0 MB", then the speed and the time left while downloading. */
std::string downloadAmountsText (const DownloadEntry&);

/**
    The session's transfers, newest first, over the library: each with its product, file name,
    state, bytes and size, speed and time left, and what can be done with it. It shows the model's
    entries and acts only through the given actions.
*/
class DownloadListPanel final : public juce::Component
{
public:
    static constexpr int width = 460;

    DownloadListPanel (const Palette&, DownloadListActions);

    /** Shows these entries; names: product ids to the names shown. */
    void show (const std::vector<DownloadEntry>&, const std::map<std::string, std::string>& names);
    int preferredHeight() const;

    /** Takes the keyboard focus into the panel; it goes back where it was when the panel closes. */
    void takeFocus();
    /** Gives the focus back to where it was before takeFocus. */
    void returnFocus() { focusReturn.reset(); }

    struct EntryView final : juce::Component
    {
        TextCell heading, state, amounts;
        juce::TextButton cancel{"Cancel"}, resume{"Resume"}, reveal{"Show in Files"};
        DownloadEntry entry;

        void resized() override;
    };

    juce::TextButton cancelAll{"Cancel all"};
    TextCell title, empty;
    const std::vector<std::unique_ptr<EntryView>>& entries() const { return views; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    void showEntry (EntryView&, const DownloadEntry&, const std::string& name);

    const Palette& palette;
    DownloadListActions actions;
    std::vector<std::unique_ptr<EntryView>> views;
    std::unique_ptr<FocusReturn> focusReturn;
};
} // namespace tsh
