/*
 * Puts the library, the games, the header, the bottom bar and the download list on one screen and
 * keeps them in step with the model. Controls write to the model or call an action; a model change
 * comes back through the observers to refresh, which shows every part anew and ends in resized.
 * Layout in turn publishes the areas that the roaming mascot is to keep clear of. Visibility must
 * be settled before layout, because hidden controls get no room. A timer runs only for the pulse
 * of the update button.
 */
#include "LibraryScreen.h"
#include "MessageLine.h"
#include "library/HubUpdateIndicator.h"
#include "library/LibraryListing.h"
#include "library/ProductRowState.h"
#include "library/UpdateAll.h"
#include "ui/controls/ReadingOrderFocus.h"
#include "ui/mascot/ReservedAreas.h"

namespace tsh
{
namespace
{
    constexpr int padding = 20;      // around the whole screen
    constexpr int blockSpacing = 14; // between the blocks of the stack
    constexpr int itemSpacing = 8;   // between the items of a row
    constexpr int controlHeight = 24;
    constexpr int hubIconSize = 46;
    constexpr int searchFieldWidth = 220;
    constexpr int typePickerWidth = 400;
    constexpr int bottomBarHeight = 38;
    constexpr int logoWidth = 72, logoHeight = 38;

    // Rounded up so that the line is not cut: a height of 17.3 gives 18.
    int lineHeight (const juce::Font& font)
    {
        return static_cast<int> (std::ceil (font.getHeight()));
    }

    // Measured in the control font, with 24 points added for the room beside the text.
    int buttonWidth (const juce::Button& button)
    {
        return textWidth (TextStyle::control(), button.getButtonText()) + 24;
    }

    // Cuts an item off the left of the row, centres it in height and drops the gap after it. With
    // a row starting at 0, an item of 46 covers 0 to 46 and the row goes on at 54. So after the
    // last item, row.getX() - itemSpacing is that item's right edge, which the callers use as the
    // width of their block. In a row that is too short the item still gets its full width.
    juce::Rectangle<int> takeLeft (juce::Rectangle<int>& row, int width, int height)
    {
        auto item = row.removeFromLeft (width).withSizeKeepingCentre (width, height);
        row.removeFromLeft (itemSpacing);
        return item;
    }

    constexpr int busySize = 16;
} // namespace

// The initialisers lean on each other: colours reads environment, and the views take model,
// colours and actions. C++ runs them in the order in which the class declares its members, not in
// the order written here, so moving a declaration can make one read a member that does not exist
// yet.
LibraryScreen::LibraryScreen (LibraryState& state, LibraryActions libraryActions, ScreenEnvironment screenEnvironment)
    : model (state)
    , actions (std::move (libraryActions))
    , environment (std::move (screenEnvironment))
    , colours (Palette::forScheme (environment.darkScheme))
    , filterPicker ("Library", rawValueTexts<LibraryFilter>())
    , typePicker ("Product type", rawValueTexts<ProductType>())
    , searchField ("Find an app", colours)
    , refreshIndicator (colours.secondaryText, environment.reduceMotion)
    , table (model.artwork(), colours, actions)
    , gamesPanel (
          model.games(), [this] { call (actions.laughBuddy); }, colours,
          [this] { return CourtImages::from (model.courtArtwork()); })
    , buddyBar (model.buddy())
    , roamingLayer (model.buddy(), [this] { return environment.reduceMotion; })
    , downloadList (colours, {[this] (const std::string& product) { callWith (actions.cancelDownload, product); },
                              [this] (const std::string& product) { callWith (actions.resume, product); },
                              [this] (const std::filesystem::path& file) { callWith (actions.revealDownload, file); },
                              [this] { call (actions.cancelAllDownloads); }, [this] { toggleDownloadList (false); }})
{
    // Holds because paint fills the whole area; without that fill, old pixels would remain.
    setOpaque (true);
    // This already runs resized once, before the controls are set up. The refresh at the end of
    // the constructor does the layout that counts.
    setSize (1000, 720);
    // Tab walks the screen's controls and comes round again; see ReadingOrderFocus for clicks.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    for (auto* button :
         std::initializer_list<juce::Component*>{&createAccount, &signIn, &signOut, &libraryTab, &checkForUpdate, &refreshButton,
                                                 &gamesTab, &groupByType, &undoUninstall, &updateAll})
        focusByTabOnly (*button);

    messageLine.setMaximumLines (3);
    // Beside the line that tells an uninstall, for as long as the model offers to take it back.
    undoUninstall.setTitle ("Undo uninstall");
    undoUninstall.setTooltip ("Put the uninstalled bundles back from the Trash where they were.");
    undoUninstall.onClick = [this] { call (actions.undoUninstall); };

    // Header.
    hubIcon.setAccessible (false);
    // Also gives the title its text, which is set nowhere else.
    showColours();
    createAccount.onClick = [this]
    {
        if (actions.login)
            actions.login (true);
    };
    signIn.onClick = [this]
    {
        if (actions.login)
            actions.login (false);
    };
    signOut.onClick = [this] { call (actions.logout); };
    downloadsButton.onClick = [this] { toggleDownloadList (! downloadList.isVisible()); };
    focusByTabOnly (downloadsButton);
    // Added hidden: which of the account controls are seen depends on the session, and showHeader
    // decides that. Only the downloads button and the title are shown from the start.
    for (auto* child : std::initializer_list<juce::Component*>{&hubIcon, &title, &downloadsButton, &createAccount, &signIn,
                                                               &accountName, &signOut})
        header.addChildComponent (child);
    downloadsButton.setVisible (true);
    title.setVisible (true);

    // Navigation.
    libraryTab.setClickingTogglesState (false);
    libraryTab.setToggleable (true);
    // The click changes only the model. The pressed look follows in showNavigation, so the two
    // tabs cannot disagree with the tab that is shown.
    libraryTab.onClick = [this] { model.tab = LibraryTab::library; };
    localFiles.menu = [this] { return localFilesMenu(); };
    checkForUpdate.onClick = [this] { call (actions.updateHub); };
    updateHub.onClick = [this] { call (actions.updateHub); };
    updateAll.setButtonText (UpdateAllTexts::label);
    updateAll.setTitle (UpdateAllTexts::accessibilityLabel);
    updateAll.onClick = [this] { call (actions.updateAll); };
    for (auto* child : std::initializer_list<juce::Component*>{&libraryTab, &localFiles, &checkForUpdate, &updateHub,
                                                               &updateStatus, &updateAll})
        navigation.addChildComponent (child);
    libraryTab.setVisible (true);
    localFiles.setVisible (true);
    updateAll.setVisible (true);

    // Search and type rows.
    filterPicker.onChange = [this] (const std::string& value)
    {
        // A text that matches no filter is ignored, and the model keeps the one it has.
        if (auto filter = fromRawValue<LibraryFilter> (value))
            model.filter = *filter;
    };
    searchField.onChange = [this] (const juce::String& value)
    {
        // Text equal to the model's is not written back, so showing the model's own search in the
        // field does not count as a new change.
        if (auto text = value.toStdString(); text != model.search.get())
            model.search = text;
    };
    refreshButton.onClick = [this] { call (actions.refresh); };
    typePicker.onChange = [this] (const std::string& value)
    {
        if (auto type = fromRawValue<ProductType> (value))
            model.productType = *type;
    };
    groupByType.onClick = [this] { model.groupByType = groupByType.getToggleState(); };
    for (auto* child : std::initializer_list<juce::Component*>{&filterPicker, &searchField, &refreshButton})
        searchRow.addAndMakeVisible (child);
    searchRow.addChildComponent (refreshIndicator);
    // The environment may come without a refresh state; then nothing is observed. Otherwise the
    // observation is kept in a member, since the callback uses the indicator of this screen.
    if (environment.refreshing != nullptr)
        refreshObservation = environment.refreshing->observe ([this] (bool busy) { refreshIndicator.setBusy (busy); });
    for (auto* child : std::initializer_list<juce::Component*>{&typePicker, &groupByType})
        typeRow.addAndMakeVisible (child);

    // Bottom bar: the mascot's settings bar goes on the left, the logo on the right, Games in the middle.
    tindleLogo.setTitle ("Tindle");
    gamesTab.setClickingTogglesState (false);
    gamesTab.setToggleable (true);
    gamesTab.onClick = [this] { model.tab = LibraryTab::games; };
    bottomBar.addAndMakeVisible (buddyBar);
    bottomBar.addChildComponent (tindleLogo);
    bottomBar.addAndMakeVisible (gamesTab);

    for (auto* block : std::initializer_list<juce::Component*>{&header, &navigation, &searchRow, &typeRow})
        addAndMakeVisible (block);
    // Children added later lie in front. The table comes before the roaming layer, so the mascot
    // is drawn over it, and the download list comes after both.
    addAndMakeVisible (table);
    addChildComponent (gamesPanel);
    addChildComponent (messageLine);
    addChildComponent (undoUninstall);
    addAndMakeVisible (bottomBar);
    addAndMakeVisible (roamingLayer);
    addChildComponent (downloadList);     // over the table, under nothing else that moves
    reserveForHubControls (downloadList); // the mascot walks around it while it is open

    for (auto* reserved : std::initializer_list<juce::Component*>{&header, &navigation, &searchRow, &typeRow, &messageLine,
                                                                  &undoUninstall, &buddyBar, &tindleLogo, &gamesTab})
        reserveForHubControls (*reserved);

    table.onLayoutChanged = [this] { publishReservedAreas(); };
    // Observing starts before the first refresh, so a change made during that refresh is not
    // missed.
    observations = model.observeChanges ([this] { refresh(); });

    refresh();
}

LibraryScreen::~LibraryScreen()
{
    // Ends the pulse before the members that the callback reads are destroyed.
    stopTimer();
}

std::unique_ptr<juce::ComponentTraverser> LibraryScreen::createKeyboardFocusTraverser()
{
    return std::make_unique<ReadingOrderFocus>();
}

void LibraryScreen::changeAppearance (bool darkScheme, bool reduceMotion)
{
    // A call that changes nothing must not remake the table's rows.
    if (darkScheme == environment.darkScheme && reduceMotion == environment.reduceMotion)
        return;
    // Has to be worked out before the environment is overwritten below; afterwards the two values
    // would always be equal.
    const auto schemeChanged = darkScheme != environment.darkScheme;
    environment.darkScheme = darkScheme;
    environment.reduceMotion = reduceMotion;

    if (schemeChanged)
    {
        // The table, its rows and the search field draw from this palette by reference.
        colours = Palette::forScheme (darkScheme);
        // These controls were given colours as values, so unlike the table they need them set
        // again.
        showColours();
        searchField.paletteChanged();
        table.paletteChanged();
        gamesPanel.setPalette (colours);
        // Every row is made again: the brands' artwork differs per scheme.
        shownListing.reset();
    }
    // Runs for either change, because the indicator depends on the colours and on the motion
    // setting alike.
    refreshIndicator.setLook (colours.secondaryText, reduceMotion);
    roamingLayer.systemMotionChanged();
    refresh();
    tick();
    repaint();
}

void LibraryScreen::showColours()
{
    title.setText ("Tindle Sounds Hub", TextStyle::title(), colours.text);
    signIn.setColour (juce::TextButton::buttonColourId, colours.accent);
    signIn.setColour (juce::TextButton::textColourOffId, colours.onAccent);
    tindleLogo.setTemplateColour (colours.text);
}

// Brings every part in line with the model, then lays the screen out. It may be called from within
// itself: if showing the header changes the model, the observer calls refresh again, and that
// inner call only leaves a note and returns. The outer loop then makes one more pass, so the parts
// are never shown halfway through one another. The loop ends with the first pass that causes no
// change; code that changes the model on every pass would keep it running for ever.
void LibraryScreen::refresh()
{
    // A model change made while showing is shown by another pass of the outer call.
    if (refreshing)
    {
        refreshAgain = true;
        return;
    }
    // Puts the flag back to false on every way out, an exception included; a flag left set would
    // block all later refreshes.
    const juce::ScopedValueSetter<bool> guard (refreshing, true);

    do
    {
        // Cleared before anything is shown, so that a change made during this pass is still seen
        // at the end of it.
        refreshAgain = false;
        showHeader();
        showNavigation();
        showContent();

        // The namespace is spelled out because the member of the same name hides the function.
        const auto line = tsh::messageLine (model);
        messageLine.setText (line, TextStyle::callout(), palette().text);
        messageLine.setVisible (! line.empty());
        // "Undo" sits beside the message, so without a message it is hidden even when the model
        // offers it.
        undoUninstall.setVisible (! line.empty() && model.undoAvailable.get());

        // Comes last in the pass, since the layout depends on which controls the steps above made
        // visible and on their texts.
        resized();
    } while (refreshAgain);
}

void LibraryScreen::showHeader()
{
    const auto& artwork = model.artwork();
    // Artwork may lack an entry. The image set earlier is then kept, and the icon shows only if
    // there is a valid one.
    if (auto icon = artwork.find ("Hub"); icon != artwork.end())
        hubIcon.setImage (icon->second);
    hubIcon.setVisible (hubIcon.image().isValid());

    const auto& session = model.session.get();
    // The session alone picks the pair: create account and sign in without one, the account name
    // and sign out with one. layOutHeader makes the same choice and must be kept in step.
    createAccount.setVisible (! session);
    signIn.setVisible (! session);
    accountName.setVisible (session.has_value());
    signOut.setVisible (session.has_value());
    if (session)
        accountName.setText (session->account, TextStyle::body(), palette().text);

    if (auto logo = artwork.find ("Tindle"); logo != artwork.end())
        tindleLogo.setImage (logo->second);
    tindleLogo.setVisible (tindleLogo.image().isValid());

    const auto& transfers = model.downloads.get();
    // Stays enabled while the list is open even if no transfers are left, so the button that
    // opened the list can also close it.
    downloadsButton.setEnabled (! transfers.empty() || downloadList.isVisible());
    downloadsButton.setTooltip (transfers.empty() ? "No downloads in this session yet." : "Show this session's downloads.");
    showDownloadList();
}

// Does nothing while the list is hidden, which spares the work on each refresh; toggleDownloadList
// fills the list when it opens.
void LibraryScreen::showDownloadList()
{
    if (! downloadList.isVisible())
        return;
    std::map<std::string, std::string> names;
    // Later products with the same id overwrite earlier ones, so one name is left for each id.
    for (const auto& product : model.products.get())
        names[product.id] = product.name;
    downloadList.show (model.downloads.get(), names);
}

void LibraryScreen::toggleDownloadList (bool open)
{
    // Asking for the state it is already in has no effect. A second request to open would
    // otherwise take the focus again and lose the place it should return to.
    if (open == downloadList.isVisible())
        return;
    downloadList.setVisible (open);
    if (! open)
        return downloadList.returnFocus();
    // The order matters: the list is filled first because its height comes from its rows, then
    // laid out and brought to the front, and only then given the focus, when its controls are in
    // place.
    showDownloadList();
    resized();
    downloadList.toFront (false);
    downloadList.takeFocus();
}

void LibraryScreen::showNavigation()
{
    // Sent without notification, so that showing the model's tab does not act like a click and
    // write to the model again.
    libraryTab.setToggleState (model.tab.get() == LibraryTab::library, juce::dontSendNotification);
    gamesTab.setToggleState (model.tab.get() == LibraryTab::games, juce::dontSendNotification);

    const auto indicator = hubUpdateIndicator (model);
    // The three controls test one value against three different forms, so at most one of them is
    // visible.
    updateStatus.setVisible (indicator.form == HubUpdateForm::progress);
    checkForUpdate.setVisible (indicator.form == HubUpdateForm::check);
    updateHub.setVisible (indicator.form == HubUpdateForm::update);
    if (indicator.form == HubUpdateForm::progress)
        updateStatus.setText (indicator.text, TextStyle::monospacedDigits (TextStyle::body()), palette().text);
    if (indicator.form == HubUpdateForm::update)
    {
        updateHub.setButtonText (indicator.text);
        updateHub.setLit (updateButtonLit (environment.clock(), environment.reduceMotion));
    }
    // Comes after the visibility is set, because the timer runs only for a visible update button.
    keepPulse();

    const auto updates = updateAllState (model, architecture());
    updateAll.setEnabled (updates.enabled);
    updateAll.setTooltip (updates.tooltip);
}

void LibraryScreen::showContent()
{
    // Every tab other than the library shows the games.
    const auto onLibrary = model.tab.get() == LibraryTab::library;
    searchRow.setVisible (onLibrary);
    typeRow.setVisible (onLibrary);
    table.setVisible (onLibrary);
    gamesPanel.setVisible (! onLibrary);

    filterPicker.setSelected (std::string (rawValue (model.filter.get())));
    searchField.show (juce::String::fromUTF8 (model.search->c_str()));
    if (environment.refreshing != nullptr)
        refreshIndicator.setBusy (environment.refreshing->get());

    typePicker.setSelected (std::string (rawValue (model.productType.get())));
    groupByType.setToggleState (model.groupByType, juce::dontSendNotification);

    // The table follows the model also while hidden, so coming back to it costs nothing.
    showTable();
}

// Updates the table by the cheapest of three ways. A new listing revision or another host rebuilds
// the body; otherwise a change of status texts touches only the products concerned; otherwise no
// product is named. What was shown last is remembered in shownListing, shownHost and shownStatus,
// and the next call compares against them.
void LibraryScreen::showTable()
{
    const auto host = architecture();
    const auto dark = environment.darkScheme;
    // Captures host, a local of this method, by reference, so it can be called only while this
    // method runs.
    auto rowState = [this, &host, dark] (const Product& product) { return productRowState (model, product, host, dark); };

    const auto& status = model.downloadStatus.get();
    // After changeAppearance has reset shownListing, it equals no revision, so the rebuild is
    // forced even though the model is the same.
    if (shownListing != model.listingRevision() || shownHost != host)
    {
        table.show (tableBody (filteredProducts (model, model.productType, host), model.groupByType), rowState);
        shownListing = model.listingRevision();
        shownHost = host;
    }
    else if (status != shownStatus)
    {
        // Progress of a download changes one status text many times a second: only the rows
        // whose status changed are asked again; nothing else of the table depends on it.
        std::vector<std::string> changed;
        // Collects new and altered ids here and vanished ones in the next loop, so no id is listed
        // twice. From a: "10%", b: "done" to a: "11%", c: "waiting", this loop gives a and c, and
        // the next gives b.
        for (const auto& [id, text] : status)
            if (auto old = shownStatus.find (id); old == shownStatus.end() || old->second != text)
                changed.push_back (id);
        for (const auto& [id, text] : shownStatus)
            if (! status.contains (id))
                changed.push_back (id);
        table.showRows (changed, rowState);
    }
    else
    {
        table.showRows ({}, rowState);
    }
    // Done after the comparison above and for all three ways; if a rebuild skipped it, the next
    // call would report changes that are already shown.
    if (status != shownStatus)
        shownStatus = status;
}

void LibraryScreen::tick()
{
    // The look is taken from the clock and not flipped, so a late timer call still lands on the
    // right phase.
    if (updateHub.isVisible())
        updateHub.setLit (updateButtonLit (environment.clock(), environment.reduceMotion));
    keepPulse();
}

void LibraryScreen::keepPulse()
{
    // Woken only when the button's look changes, and only while it is shown and may pulse.
    if (! updateHub.isVisible() || environment.reduceMotion)
        return stopTimer();
    // Each wake-up sets the next one from the current time, so delays do not add up.
    startTimer (millisecondsToNextPulse (environment.clock()));
}

void LibraryScreen::timerCallback()
{
    tick();
}

juce::PopupMenu LibraryScreen::localFilesMenu()
{
    juce::PopupMenu menu;
    menu.addItem (juce::String::fromUTF8 ("Install package\xe2\x80\xa6"), [this] { call (actions.installer); });
    return menu;
}

void LibraryScreen::paint (juce::Graphics& g)
{
    g.fillAll (palette().background);
}

// Cuts the blocks off the top and bottom, and the middle gets what is left. At 1000 by 720 with
// the icon shown, the header covers 20 to 66, the navigation 80 to 104 and the bottom bar 662 to
// 700. Without a message the middle runs from 118 to 648, and the search and type rows leave 194
// to 648 for the table.
void LibraryScreen::resized()
{
    auto area = getLocalBounds().reduced (padding);

    // Without the icon the header shrinks to the taller of the title's line and a control.
    const auto headerHeight = hubIcon.isVisible() ? hubIconSize : std::max (lineHeight (TextStyle::title()), controlHeight);
    layOutHeader (area.removeFromTop (headerHeight));
    area.removeFromTop (blockSpacing);
    layOutNavigation (area.removeFromTop (controlHeight));
    area.removeFromTop (blockSpacing);

    // Taken before the message and the table, so the bar keeps its place however tall the message
    // grows.
    layOutBottomBar (area.removeFromBottom (bottomBarHeight));
    area.removeFromBottom (blockSpacing);
    if (messageLine.isVisible())
    {
        // A long message wraps instead of being cut off; "Undo", when offered, follows it on the line.
        const auto undoWidth = undoUninstall.isVisible() ? buttonWidth (undoUninstall) + itemSpacing : 0;
        // The message is as wide as its text needs, but leaves room for "Undo": with 960 points
        // and an undo width of 68 it gets at most 892. The max keeps the width from going negative
        // in a very narrow window.
        const auto width = std::min (std::max (0, area.getWidth() - undoWidth), messageLine.preferredWidth() + 1);
        // The height depends on the width just chosen, since the text wraps to it. With "Undo"
        // shown, the line is at least as tall as a control.
        auto line = area.removeFromBottom (std::max (messageLine.preferredHeight (width) + 2, undoWidth > 0 ? controlHeight : 0));
        messageLine.setBounds (line.withWidth (width).withSizeKeepingCentre (width, messageLine.preferredHeight (width) + 2));
        if (undoUninstall.isVisible())
            undoUninstall.setBounds (line.withX (line.getX() + width + itemSpacing)
                                         .withWidth (undoWidth - itemSpacing)
                                         .withSizeKeepingCentre (undoWidth - itemSpacing, controlHeight));
        area.removeFromBottom (blockSpacing);
    }

    // Set before the search and type rows are cut off: those are hidden while the games are shown,
    // so the panel may cover their room too.
    gamesPanel.setBounds (area);
    layOutSearch (area.removeFromTop (controlHeight));
    area.removeFromTop (blockSpacing);
    layOutType (area.removeFromTop (controlHeight));
    area.removeFromTop (blockSpacing);
    table.setBounds (area);

    // The mascot can roam over the whole screen, so its layer covers everything. Bringing it
    // forward must come before the same call for the download list, or it would lie over the open
    // list.
    roamingLayer.setBounds (getLocalBounds());
    roamingLayer.toFront (false);
    if (downloadList.isVisible())
    {
        // Below the header, at the right edge: over the table, never over the header's controls.
        const auto top = header.getBottom() + blockSpacing;
        // Capped so that the list ends one padding above the lower edge. At a height of 720 with
        // the top at 80, no more than 720 - 80 - 20 = 620 is used.
        const auto height = std::min (downloadList.preferredHeight(), getHeight() - top - padding);
        downloadList.setBounds (getWidth() - padding - DownloadListPanel::width, top, DownloadListPanel::width, height);
        downloadList.toFront (false);
    }
    // Last, so that the areas are collected from the new bounds and not from the old ones.
    publishReservedAreas();
}

void LibraryScreen::layOutHeader (juce::Rectangle<int> area)
{
    header.setBounds (area);
    // Children are placed relative to their block, so the row starts at 0, 0 while the block keeps
    // its place on the screen.
    auto row = area.withZeroOrigin();

    if (hubIcon.isVisible())
        hubIcon.setBounds (takeLeft (row, hubIconSize, hubIconSize));

    // The account controls keep their size; the title gets what is left.
    std::vector<juce::Component*> trailing{&downloadsButton};
    if (model.session->has_value())
        trailing.insert (trailing.end(), {&accountName, &signOut});
    else
        trailing.insert (trailing.end(), {&createAccount, &signIn});

    // The list is written from left to right but placed from the right edge, so its last item,
    // "sign out" or "sign in", ends up outermost.
    for (auto it = trailing.rbegin(); it != trailing.rend(); ++it)
    {
        auto* item = *it;
        // The cast is valid because every item except the account name is a button. Another kind
        // of component put into the list needs a case of its own here.
        const auto width =
            item == &accountName ? accountName.preferredWidth() + 1 : buttonWidth (*static_cast<juce::Button*> (item));
        item->setBounds (row.removeFromRight (width).withSizeKeepingCentre (width, controlHeight));
        row.removeFromRight (itemSpacing);
    }

    // The title takes its preferred width or what the account controls left, whichever is less,
    // and stays at the left of that room.
    title.setBounds (
        row.withWidth (std::min (row.getWidth(), title.preferredWidth() + 1))
            .withSizeKeepingCentre (std::min (row.getWidth(), title.preferredWidth() + 1), lineHeight (TextStyle::title()) + 2)
            .withX (row.getX()));
}

void LibraryScreen::layOutNavigation (juce::Rectangle<int> area)
{
    auto row = area.withZeroOrigin();
    libraryTab.setBounds (takeLeft (row, buttonWidth (libraryTab), controlHeight));
    localFiles.setBounds (takeLeft (row, localFiles.preferredWidth(), controlHeight));
    // At most one of the next three controls is visible; a hidden one takes no room, so "update
    // all" moves up to the one before it.
    if (checkForUpdate.isVisible())
        checkForUpdate.setBounds (takeLeft (row, buttonWidth (checkForUpdate), controlHeight));
    if (updateHub.isVisible())
        updateHub.setBounds (takeLeft (row, updateHub.preferredWidth(), HubUpdateButton::preferredHeight()));
    if (updateStatus.isVisible())
        updateStatus.setBounds (takeLeft (row, updateStatus.preferredWidth() + 1, lineHeight (TextStyle::body()) + 2));
    updateAll.setBounds (takeLeft (row, buttonWidth (updateAll), controlHeight));

    // The block is as wide as what it holds.
    navigation.setBounds (area.withWidth (row.getX() - itemSpacing));
}

void LibraryScreen::layOutSearch (juce::Rectangle<int> area)
{
    auto row = area.withZeroOrigin();
    filterPicker.setBounds (takeLeft (row, filterPicker.preferredWidth (row.getWidth()), controlHeight));
    // What must still fit after the field. With 300 points left and a refresh button of 70, this
    // is 70 + 8 + 16 + 8 = 102, so the field shrinks from 220 to 198 and the rest fits exactly. It
    // never goes below 0.
    const auto afterField = buttonWidth (refreshButton) + itemSpacing + busySize + itemSpacing;
    searchField.setBounds (takeLeft (row, std::min (searchFieldWidth, std::max (0, row.getWidth() - afterField)), controlHeight));
    refreshButton.setBounds (takeLeft (row, buttonWidth (refreshButton), controlHeight));
    // Beside "Refresh" while a refresh runs; the row keeps the room so nothing moves when it shows.
    refreshIndicator.setBounds (takeLeft (row, busySize, busySize));
    searchRow.setBounds (area.withWidth (row.getX() - itemSpacing));
}

void LibraryScreen::layOutType (juce::Rectangle<int> area)
{
    auto row = area.withZeroOrigin();
    const auto toggleWidth = textWidth (TextStyle::control(), groupByType.getButtonText()) + 30;
    // The picker takes the room the toggle leaves, but not less than it prefers and not more than
    // 400. If it prefers 300 and the toggle needs 150, a row of 500 gives it 342 and a row of 960
    // gives it 400.
    const auto pickerWidth = std::min (
        typePickerWidth, std::max (typePicker.preferredWidth (typePickerWidth), row.getWidth() - toggleWidth - itemSpacing));
    typePicker.setBounds (takeLeft (row, pickerWidth, controlHeight));
    groupByType.setBounds (takeLeft (row, toggleWidth, controlHeight));
    typeRow.setBounds (area.withWidth (row.getX() - itemSpacing));
}

void LibraryScreen::layOutBottomBar (juce::Rectangle<int> area)
{
    bottomBar.setBounds (area);
    auto row = area.withZeroOrigin();

    // Centred in height only; withX moves it back to the left edge.
    buddyBar.setBounds (
        row.withWidth (buddyBar.preferredWidth()).withSizeKeepingCentre (buddyBar.preferredWidth(), controlHeight).withX (0));
    if (tindleLogo.isVisible())
        tindleLogo.setBounds (row.removeFromRight (logoWidth).withSizeKeepingCentre (logoWidth, logoHeight));

    const auto width = buttonWidth (gamesTab);
    // Centred on the whole bar and not on what the logo leaves, so the tab does not shift when the
    // logo appears.
    gamesTab.setBounds (area.withZeroOrigin().withSizeKeepingCentre (width, controlHeight));
}

void LibraryScreen::publishReservedAreas()
{
    // Called after each layout of the screen and also when the table reports a change of its own
    // layout, which need not resize the screen.
    roamingLayer.setAreas (reservedAreas (*this));
}

// JUCE calls this whenever the screen or one of its parents is moved to another parent, so
// whatever hangs on the window is attached again here. The tooltips are added only if the window
// is not already their parent. While the screen has no parent, getTopLevelComponent gives the
// screen itself.
void LibraryScreen::parentHierarchyChanged()
{
    // Return signs in from anywhere in the window, as a default button does.
    windowKeys.follow (*this);
    // Tips show in the window, above whatever it lays over the screen (the mascot's popover).
    if (auto* window = getTopLevelComponent(); tooltips.getParentComponent() != window)
        window->addChildComponent (tooltips);
}

bool LibraryScreen::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Only Return without modifiers counts. Once signed in, the button is hidden and the key is
    // passed on, and the same happens while a modal component blocks the button.
    if (key != juce::KeyPress (juce::KeyPress::returnKey) || ! signIn.isShowing() || ! signIn.isEnabled() ||
        signIn.isCurrentlyBlockedByAnotherModalComponent())
        return false;
    // The click is posted and not run at once, so the login action starts after this method has
    // returned.
    signIn.triggerClick();
    return true;
}

LibraryScreen::Parts LibraryScreen::parts()
{
    // Filled by position, so the order must follow the declaration of Parts. Two swapped entries
    // of the same type would still compile and hand out the wrong control.
    return {hubIcon,
            title,
            createAccount,
            signIn,
            accountName,
            signOut,
            libraryTab,
            localFiles,
            checkForUpdate,
            updateHub,
            updateStatus,
            updateAll,
            filterPicker,
            searchField.editor(),
            searchField.clearButton(),
            refreshButton,
            refreshIndicator,
            typePicker,
            groupByType,
            table,
            gamesPanel,
            messageLine,
            undoUninstall,
            buddyBar,
            tindleLogo,
            gamesTab,
            roamingLayer,
            downloadsButton,
            downloadList,
            header,
            navigation,
            searchRow,
            typeRow,
            bottomBar,
            tooltips};
}
} // namespace tsh
