#pragma once

#include "DownloadListPanel.h"
#include "HubUpdateButton.h"
#include "LibraryActions.h"
#include "ProductTable.h"
#include "TableColumns.h"
#include "library/LibraryState.h"
#include "ui/controls/ArtworkView.h"
#include "ui/controls/BusyIndicator.h"
#include "ui/controls/MenuButton.h"
#include "ui/controls/SearchField.h"
#include "ui/controls/SegmentedPicker.h"
#include "ui/controls/TextCell.h"
#include "ui/controls/WindowKeys.h"
#include "ui/controls/WindowTooltips.h"
#include "ui/games/GamesPanel.h"
#include "ui/look/HubLookAndFeel.h"
#include "ui/mascot/BuddyBar.h"
#include "ui/mascot/HubRoamingLayer.h"
#include "ui/mascot/ReservedAreasFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace tsh
{
/** What the screen takes from its surroundings besides the model and the actions. */
struct ScreenEnvironment
{
    bool darkScheme = false;
    bool reduceMotion = false;
    /** Seconds since 1970; the update button's pulse follows it. */
    std::function<double()> clock = [] { return static_cast<double> (juce::Time::currentTimeMillis()) / 1000.0; };
    /** True while a refresh the user asked for still has requests in flight; none: never busy. */
    Published<bool>* refreshing = nullptr; // read and observed only
};

/**
    The main window's content: header, navigation row, search and type rows, the product table
    (on the Games tab, the games panel instead), the message line and the bottom bar. It keeps no
    state of its own (the list settings are the model's), redraws from the model on every
    published change and acts only through the given actions. Its JUCE controls draw with the
    default look, which the program's HubTheme provides.

    The keyboard: Return presses "Sign in", the window's default button, and nothing else unless
    the user moved the focus to another control with Tab, where a ring shows it. A click never
    gives a button the focus, and a click on an empty spot takes it from whatever had it.
*/
class LibraryScreen final : public juce::Component, private juce::Timer, private juce::KeyListener
{
public:
    using Column = TableColumn;

    static constexpr int minimumWidth = 720, minimumHeight = 440;

    LibraryScreen (LibraryState&, LibraryActions, ScreenEnvironment);
    ~LibraryScreen() override;

    /** Reads the model again and shows what changed. */
    void refresh();

    /**
        The desktop changed its colour scheme or reduced motion: every part draws in the scheme's
        colours and artwork, and the update button, the busy indicator and the mascot move as the
        setting says, from now on.
    */
    void changeAppearance (bool darkScheme, bool reduceMotion);
    const ScreenEnvironment& screenEnvironment() const { return environment; }

    /** One tick of the update button's two-second timeline. */
    void tick();
    /** Whether the pulse's timer runs now (only while the update button is shown and may pulse). */
    bool pulsing() const { return isTimerRunning(); }

    /** The rectangles handed to the mascot layer after the last layout, in this view's coordinates. */
    const std::vector<juce::Rectangle<double>>& reservedRectangles() const { return roamingLayer.areas(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    // The parts of the screen, for the tests and the snapshot checks.
    struct Parts
    {
        ArtworkView& hubIcon;
        TextCell& title;
        juce::TextButton& createAccount;
        juce::TextButton& signIn;
        TextCell& accountName;
        juce::TextButton& signOut;
        juce::TextButton& libraryTab;
        MenuButton& localFiles;
        juce::TextButton& checkForUpdate;
        HubUpdateButton& updateHub;
        TextCell& updateStatus;
        juce::TextButton& updateAll;
        SegmentedPicker& filterPicker;
        juce::TextEditor& searchField;
        juce::Button& clearSearch;
        juce::TextButton& refreshButton;
        BusyIndicator& refreshIndicator;
        SegmentedPicker& typePicker;
        juce::ToggleButton& groupByType;
        ProductTable& table;
        GamesPanel& gamesPanel;
        TextCell& messageLine;
        juce::TextButton& undoUninstall;
        BuddyBar& buddyBar;
        ArtworkView& tindleLogo;
        juce::TextButton& gamesTab;
        HubRoamingLayer& roamingLayer;
        juce::TextButton& downloadsButton;
        DownloadListPanel& downloadList;
        // The blocks reported to the mascot layer.
        juce::Component& header;
        juce::Component& navigation;
        juce::Component& searchRow;
        juce::Component& typeRow;
        juce::Component& bottomBar;
        WindowTooltips& tooltips;
    };
    Parts parts();

    /** The "Local files" menu with its one item. */
    juce::PopupMenu localFilesMenu();

    const Palette& palette() const { return colours; }

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    /** A row of controls laid out by the screen; it is the unit reported to the mascot layer. */
    struct Block final : juce::Component
    {
        Block() { setInterceptsMouseClicks (false, true); }
    };

    void timerCallback() override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void parentHierarchyChanged() override;
    void keepPulse();

    std::string architecture() const { return model.hostArchitecture(); }

    void showHeader();
    void showNavigation();
    void showContent();
    void layOutHeader (juce::Rectangle<int>);
    void layOutNavigation (juce::Rectangle<int>);
    void layOutSearch (juce::Rectangle<int>);
    void layOutType (juce::Rectangle<int>);
    void layOutBottomBar (juce::Rectangle<int>);
    void publishReservedAreas();
    void showTable();
    void showDownloadList();
    void toggleDownloadList (bool open);
    void showColours();

    static void call (const std::function<void()>& action)
    {
        if (action)
            action();
    }
    template <typename Argument>
    static void callWith (const std::function<void (const Argument&)>& action, const Argument& argument)
    {
        if (action)
            action (argument);
    }

    LibraryState& model;
    LibraryActions actions;
    ScreenEnvironment environment;
    Palette colours;

    Block header, navigation, searchRow, typeRow, bottomBar;
    ArtworkView hubIcon;
    TextCell title, accountName, updateStatus, messageLine;
    juce::TextButton createAccount{"Create account"}, signIn{"Sign in"}, signOut{"Sign out"};
    juce::TextButton libraryTab{juce::String (std::string (LibraryTabs::rawValue (LibraryTab::library)))};
    juce::TextButton gamesTab{juce::String (std::string (LibraryTabs::rawValue (LibraryTab::games)))};
    juce::TextButton checkForUpdate{"Check for Hub update"}, refreshButton{"Refresh"};
    juce::TextButton undoUninstall{"Undo"};
    juce::TextButton updateAll;
    juce::TextButton downloadsButton{"Downloads"};
    MenuButton localFiles{"Local files"};
    HubUpdateButton updateHub;
    SegmentedPicker filterPicker;
    SegmentedPicker typePicker;
    SearchField searchField;
    BusyIndicator refreshIndicator;
    juce::ToggleButton groupByType{"Group by type"};
    ProductTable table;
    GamesPanel gamesPanel;
    BuddyBar buddyBar;
    ArtworkView tindleLogo;
    HubRoamingLayer roamingLayer;
    DownloadListPanel downloadList;
    WindowTooltips tooltips{*this, 700};

    WindowKeys windowKeys{*this};
    bool refreshing = false, refreshAgain = false;

    /**
        What the table last drew: the model's listing count and the computer's architecture, to
        tell a change that may reorder rows from a status-only one, and the statuses, to find the
        rows whose status changed.
    */
    std::optional<std::uint64_t> shownListing;
    std::string shownHost;
    std::map<std::string, std::string> shownStatus;
    std::vector<Observation> observations;
    Observation refreshObservation;
    // Last: it stops following the views before any of them goes.
    ReservedAreasFollower reservedAreasFollower{*this, [this] { publishReservedAreas(); }};
};
} // namespace tsh
