/*
 * Lays out the session's downloads as rows with their state, amounts and buttons, and hands each
 * press to the given actions. Calling show brings the number of rows in line with the list,
 * reusing those already there, and showEntry then copies one entry into each row. The button
 * handlers read that copy when pressed, so a row always acts on the entry it shows at that moment.
 * The panel's height follows from the number of rows, so show must run before preferredHeight is
 * asked.
 */
#include "DownloadListPanel.h"
#include "delivery/TransferProgress.h"
#include "ui/controls/ReadingOrderFocus.h"

namespace tsh
{
namespace
{
    constexpr int margin = 12, entryHeight = 84, titleHeight = 32, buttonHeight = 24, buttonGap = 8;

    // The text width is rounded up before the padding is added: 41.2 points become 42 + 20 = 62.
    int textWidthOf (const juce::TextButton& button)
    {
        return juce::roundToInt (std::ceil (TextStyle::control().getStringWidthFloat (button.getButtonText()))) + 20;
    }

    // Minutes are rounded up, so the time is not understated: 59 seconds stay "59 s left", 61 give
    // (61 + 59) / 60 = "2 min left", and 3700 give "1 h 2 min left".
    std::string timeText (std::chrono::seconds left)
    {
        if (left.count() < 60)
            return std::to_string (left.count()) + " s left";
        if (left.count() < 3600)
            return std::to_string ((left.count() + 59) / 60) + " min left";
        return std::to_string (left.count() / 3600) + " h " + std::to_string ((left.count() % 3600 + 59) / 60) + " min left";
    }
} // namespace

std::string downloadAmountsText (const DownloadEntry& entry)
{
    // A download that waits and has no bytes yet has no amounts to tell; one that waits with bytes
    // already fetched still shows them.
    if (entry.state == DownloadState::queued && entry.bytes == 0)
        return {};
    auto text = byteCountText (entry.bytes);
    // The size is optional; without it only the bytes fetched so far are shown.
    if (entry.size)
        text += " of " + byteCountText (*entry.size);
    // Speed and time left belong to a running transfer with a measured speed, so an entry in
    // another state ends after its amounts even if it still carries a speed.
    if (entry.state == DownloadState::downloading && entry.bytesPerSecond)
    {
        text += " \xc2\xb7 " + byteCountText (static_cast<std::int64_t> (*entry.bytesPerSecond)) + "/s";
        if (auto left = entry.timeLeft())
            text += " \xc2\xb7 " + timeText (*left);
    }
    return text;
}

DownloadListPanel::DownloadListPanel (const Palette& colours, DownloadListActions panelActions)
    : palette (colours)
    , actions (std::move (panelActions))
{
    setWantsKeyboardFocus (true); // Escape reaches it when no control has the focus
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle ("Downloads");
    addAndMakeVisible (title);
    addAndMakeVisible (cancelAll);
    // Stays hidden until show finds the list empty.
    addChildComponent (empty);
    focusByTabOnly (cancelAll);
    cancelAll.onClick = [this]
    {
        // Any action may be left unset, and calling an empty std::function throws, so each handler
        // tests its own first.
        if (actions.cancelAll)
            actions.cancelAll();
    };
}

void DownloadListPanel::takeFocus()
{
    // Made before the focus moves, since it stands for the place the focus is to go back to.
    focusReturn = std::make_unique<FocusReturn>();
    focusFirstControlIn (*this);
}

void DownloadListPanel::show (const std::vector<DownloadEntry>& list, const std::map<std::string, std::string>& names)
{
    title.setText ("Downloads", TextStyle::headline(), palette.text);
    empty.setText ("No downloads in this session.", TextStyle::body(), palette.secondaryText);
    empty.setVisible (list.empty());

    const bool anyRunning = std::any_of (list.begin(), list.end(), [] (const auto& e) { return e.canCancel(); });
    cancelAll.setEnabled (anyRunning);
    cancelAll.setTooltip (anyRunning ? "End every download that runs or waits." : "Nothing is downloading or waiting.");

    // Rows are matched by position, not by product. Surplus ones go from the end, and the rest
    // stay the same components, so a progress update does not replace a button that is in use.
    while (views.size() > list.size())
        views.pop_back();
    while (views.size() < list.size())
    {
        auto view = std::make_unique<EntryView>();
        for (auto* child : std::initializer_list<juce::Component*>{&view->heading, &view->state, &view->amounts})
            view->addAndMakeVisible (child);
        for (auto* button : {&view->cancel, &view->resume, &view->reveal})
        {
            view->addChildComponent (button);
            focusByTabOnly (*button);
        }
        // The handlers can hold this plain pointer because they belong to buttons inside the view,
        // and the view stays at its heap address when the unique_ptr moves into the vector.
        auto* raw = view.get();
        view->cancel.onClick = [this, raw]
        {
            if (actions.cancel)
                actions.cancel (raw->entry.product);
        };
        view->resume.onClick = [this, raw]
        {
            if (actions.resume)
                actions.resume (raw->entry.product);
        };
        view->reveal.onClick = [this, raw]
        {
            // Only an entry with a file can be revealed; the optional must be tested before it is
            // read.
            if (actions.reveal && raw->entry.file)
                actions.reveal (*raw->entry.file);
        };
        addAndMakeVisible (*view);
        views.push_back (std::move (view));
    }
    for (size_t i = 0; i < list.size(); ++i)
    {
        // A product missing from the names is shown under its id.
        auto name = names.find (list[i].product);
        showEntry (*views[i], list[i], name != names.end() ? name->second : list[i].product);
    }
    // New rows have no bounds yet, and the panel's own size may not have changed, so the layout is
    // run here. The repaint redraws the separators, which belong to the panel and not to the rows.
    resized();
    repaint();
}

void DownloadListPanel::showEntry (EntryView& view, const DownloadEntry& entry, const std::string& name)
{
    // Copied, because the handlers need the entry after the caller's list is gone.
    view.entry = entry;
    auto heading = entry.fileName.empty() ? name : name + " \xe2\x80\x94 " + entry.fileName;
    view.heading.setText (heading, TextStyle::body(), palette.text);
    view.state.setText (downloadStateText (entry), TextStyle::caption(),
                        entry.state == DownloadState::failed ? palette.text : palette.secondaryText);
    view.state.setMaximumLines (2);
    view.amounts.setText (downloadAmountsText (entry), TextStyle::monospacedDigits (TextStyle::caption()), palette.secondaryText);
    view.cancel.setVisible (entry.canCancel());
    view.resume.setVisible (entry.canResume());
    view.reveal.setVisible (entry.canReveal());
    view.cancel.setTitle ("Cancel " + name);
    view.resume.setTitle ("Resume " + name);
    view.reveal.setTitle ("Show " + (entry.fileName.empty() ? name : entry.fileName) + " in Files");
    view.setTitle (heading + ", " + downloadStateText (entry));
    // Must follow the setVisible calls: the layout gives room to visible buttons only.
    view.resized();
}

int DownloadListPanel::preferredHeight() const
{
    // An empty list still counts as one row, which leaves room for its line of text: 12 + 32 + 84
    // + 12 = 140 points. Three entries need 12 + 32 + 252 + 12 = 308.
    const auto rows = std::max<int> (1, static_cast<int> (views.size()));
    return margin + titleHeight + rows * entryHeight + margin;
}

void DownloadListPanel::EntryView::resized()
{
    auto area = getLocalBounds().reduced (0, 4);
    heading.setBounds (area.removeFromTop (20));
    state.setBounds (area.removeFromTop (18));
    amounts.setBounds (area.removeFromTop (18));
    auto buttons = area.removeFromTop (buttonHeight + 2);
    // Placed from the right edge inwards, so "Show in Files" is outermost when shown, and a hidden
    // button leaves no hole.
    for (auto* button : {&reveal, &resume, &cancel})
        if (button->isVisible())
        {
            const auto w = textWidthOf (*button);
            button->setBounds (buttons.removeFromRight (w).withSizeKeepingCentre (w, buttonHeight));
            buttons.removeFromRight (buttonGap);
        }
}

void DownloadListPanel::resized()
{
    auto area = getLocalBounds().reduced (margin);
    auto top = area.removeFromTop (titleHeight);
    const auto w = textWidthOf (cancelAll);
    cancelAll.setBounds (top.removeFromRight (w).withSizeKeepingCentre (w, buttonHeight));
    title.setBounds (top);
    empty.setBounds (area.removeFromTop (24));
    for (auto& view : views)
        view->setBounds (area.removeFromTop (entryHeight));
}

void DownloadListPanel::paint (juce::Graphics& g)
{
    g.setColour (palette.sheet);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    g.setColour (palette.controlOutline);
    // The half-point inset puts the middle of the one-point line inside the bounds, so its outer
    // half is not cut off.
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 8.0f, 1.0f);
    g.setColour (palette.separator);
    // Starts at the second row, so lines stand between rows and none above the first; with no rows
    // or one, nothing is drawn.
    for (size_t i = 1; i < views.size(); ++i)
        g.fillRect (juce::Rectangle<int> (margin, views[i]->getY(), getWidth() - 2 * margin, 1));
}

bool DownloadListPanel::keyPressed (const juce::KeyPress& key)
{
    // Without a close action Escape is not consumed and goes on to the parents, like every other
    // key.
    if (key == juce::KeyPress::escapeKey && actions.close)
    {
        actions.close();
        return true;
    }
    return false;
}

std::unique_ptr<juce::ComponentTraverser> DownloadListPanel::createKeyboardFocusTraverser()
{
    return std::make_unique<ReadingOrderFocus>();
}
} // namespace tsh
