// Return and Space as a person presses them, through the X server (xdotool), after clicks on
// empty spots of the window: nothing runs but the default button's action, and Tab walks the
// controls in reading order with a visible ring; on every screen, sheet and popover the keys do
// what a table says, and the focus starts inside each sheet or popover and comes back after it.
#include "account/AccountSheet.h"
#include "support/TempFolder.h"
#include "support/app/DownloadEntries.h"
#include "support/app/ScreenDensity.h"
#include "support/app/ScreenFixture.h"
#include "support/app/WindowActivation.h"
#include "support/app/XInput.h"
#include "ui/sheets/SaveDestinationSheet.h"
#include "ui/sheets/WindowAlert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tsh
{
namespace
{
    using test::XInput::click;
    using test::XInput::key;

    /** The program's window on a screen of the variant's density, in its scheme. */
    struct KeyboardFixture
    {
        // First: the screen of the test's own must exist before the window opens.
        test::ScreenDensity density;
        // Members are built in declaration order: the density, this number, the program, then the
        // two references. Moving a member changes when the window opens, so the order here is part
        // of the set-up.
        int scale;
        test::ScreenFixture program;
        MainWindow& window;
        LibraryScreen& screen;

        // The initialisers follow the declaration order: openWindow() runs while window is being
        // bound, and program.screen is dereferenced after that. Without an argument the fixture
        // takes the variant's own default values.
        explicit KeyboardFixture (test::ScreenVariant variant = {})
            : density (variant.scale)
            , scale (variant.scale)
            , program ({.dark = variant.dark})
            , window (program.openWindow())
            , screen (*program.screen)
        {
        }

        // The checks live here and not in the constructor because the ASSERT macros return from a
        // void function, which a constructor does not allow. Both fixtures call this from SetUp(),
        // so a fatal failure here makes GoogleTest skip the test's body.
        void setUpWindow()
        {
            // An empty text means that the screen has the density asked for; any other text is
            // both the reason for stopping and the message shown.
            ASSERT_TRUE (density.problem (scale).empty()) << density.problem (scale);
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under an X server (Xvfb)";
            program.useCatalogue();
            program.installSome();
            // The window must hold the X input focus for the keys to reach it.
            ASSERT_EQ (test::activate (window), "");
        }

        /** Empty spots: the far right of the first row, the heading row, the navigation row, the header. */
        std::vector<std::pair<std::string, std::pair<juce::Component*, juce::Point<int>>>> emptySpots()
        {
            // Each point is relative to the component paired with it. The last two spots belong to
            // the whole screen and take their y from the middle of a child's bounds, so that
            // child's position must be in the screen's coordinates. The table needs at least one
            // row, since rows.front() has no meaning on an empty list.
            auto parts = screen.parts();
            auto rows = parts.table.rows();
            return {{"the far right of a row", {rows.front(), {rows.front()->getWidth() - 5, 10}}},
                    {"the column headings", {&parts.table.headings(), {parts.table.headings().getWidth() - 40, 10}}},
                    {"the table below its rows", {&parts.table, {200, parts.table.getHeight() - 15}}},
                    {"the navigation row's end", {&screen, {screen.getWidth() - 60, parts.navigation.getBounds().getCentreY()}}},
                    {"between the header's title and buttons",
                     {&screen, {screen.getWidth() / 2, parts.header.getBounds().getCentreY()}}}};
        }

        /** Presses Tab until the focus comes round again: the names of the controls visited, and those without a ring. */
        std::pair<std::vector<std::string>, std::vector<std::string>> tabWalk()
        {
            // The walk ends in one of three ways: the first name comes round again, the focus is
            // on nothing (recorded as "<nothing>", so that a comparison with the expected names
            // shows it), or 80 presses are used up. The limit keeps a focus that never returns to
            // its first control from looping for ever.
            std::vector<std::string> visited, withoutRing;
            for (int i = 0; i < 80; ++i)
            {
                key ("Tab");
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                if (focused == nullptr)
                {
                    visited.push_back ("<nothing>");
                    break;
                }
                // The title comes first, as it is what tells apart controls with the same text,
                // such as the "Uninstall" buttons of the rows. A button without a title goes by
                // its text instead of its component name.
                std::string name =
                    focused->getTitle().isNotEmpty() ? focused->getTitle().toStdString() : focused->getName().toStdString();
                if (auto* button = dynamic_cast<juce::Button*> (focused); button != nullptr && focused->getTitle().isEmpty())
                    name = button->getButtonText().toStdString();
                // Tested before the name is stored, so the first control is listed once. With 20
                // controls the 21st Tab ends the walk, and the focus then rests on the first
                // control again. Controls are compared by name: a second one named like the first
                // would end the walk early.
                if (! visited.empty() && name == visited.front())
                    break;
                visited.push_back (name);
                // Buttons and sliders are measured; another kind of control is listed among the
                // visited but is not checked for a ring. Fewer than 20 pixels close to the ring's
                // colour count as no ring.
                if ((dynamic_cast<juce::Button*> (focused) != nullptr || dynamic_cast<juce::Slider*> (focused) != nullptr) &&
                    ringPixels (*focused) < 20)
                    withoutRing.push_back (name);
            }
            return {visited, withoutRing};
        }

        // Draws the control into an image and counts the pixels near the theme's ring colour. The
        // image covers the control's own bounds, so a ring painted outside them by a parent would
        // not be counted. The snapshot is taken at its default scale of 1, which lets the same
        // threshold serve screens of both densities.
        int ringPixels (juce::Component& control)
        {
            auto image = control.createComponentSnapshot (control.getLocalBounds());
            const auto ring = program.theme->palette().focusRing;
            int count = 0;
            // The differences of red, green and blue are added up and must stay below 40, which
            // lets softened edges count. A pixel that is off by 13 in each channel sums to 39 and
            // counts; one that is off by 13, 13 and 14 sums to 40 and does not.
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (auto c = image.getPixelAt (x, y); std::abs (c.getRed() - ring.getRed()) +
                                                              std::abs (c.getGreen() - ring.getGreen()) +
                                                              std::abs (c.getBlue() - ring.getBlue()) <
                                                          40)
                        ++count;
            return count;
        }
    };

    /** At 1 x in the light scheme. */
    struct KeyboardSafety : KeyboardFixture, testing::Test
    {
        // The window is already open by now: KeyboardFixture is a base class, so its constructor
        // ran before SetUp().
        void SetUp() override { setUpWindow(); }
    };

    /** Every screen's keys, in both schemes at 1 x and at 2 x, each on a screen of its own. */
    struct KeyboardOnEveryScreen : KeyboardFixture, testing::TestWithParam<test::ScreenVariant>
    {
        // GetParam() is a static function, so it can be called here although KeyboardFixture is
        // built before the TestWithParam base. The variant has to be known this early because the
        // density is set before the window opens.
        KeyboardOnEveryScreen()
            : KeyboardFixture (GetParam())
        {
        }

        void SetUp() override { setUpWindow(); }
    };

    /** Gives a control the keyboard focus, as Tab would, and waits for it to hold it. */
    bool focusOn (juce::Component& control)
    {
        // The focus may arrive some time after the request, hence the wait. Passing false asks
        // about the control itself, so a focused child does not count. The result is false when
        // the wait gives up, and callers must check it before sending a key.
        control.grabKeyboardFocus();
        return test::pumpUntil ([&] { return control.hasKeyboardFocus (false); });
    }

    /** One key on one screen: where the focus is first, the key, and what it must have done. */
    struct KeyCase
    {
        // Goes into the failure messages together with the key's name; it has no effect on the
        // run.
        std::string where;
        std::function<void()> prepare;           // the model's state before the key
        // A function and not a pointer, because it is called after prepare(), which may change
        // what is on screen.
        std::function<juce::Component*()> focus; // the control holding the focus, or none
        // An X key name as xdotool takes it: "Prior" is Page Up and "Next" is Page Down.
        const char* keyName;
        std::function<bool()> done; // waited for
        // The exact calls the key must cause, in order. Left out, it is empty, and the case then
        // demands that the key called nothing.
        std::vector<std::string> calls{};
    };

    // Runs the cases in order in one window, with no reset between them: a case whose prepare()
    // does nothing starts from what the case before it left. A control that cannot take the focus
    // ends this function and skips the remaining cases, but the calling test carries on after the
    // call.
    void runKeyCases (test::ScreenFixture& program, const std::vector<KeyCase>& cases)
    {
        for (const auto& c : cases)
        {
            const auto label = c.where + ", " + c.keyName;
            // The state is set first and the control looked up second, so that the focus goes to a
            // control that exists and shows in the prepared state.
            c.prepare();
            auto* focused = c.focus();
            // A null control stands for "nothing focused": the main window takes the focus itself,
            // and the key goes to no control in particular.
            if (focused != nullptr)
                ASSERT_TRUE (focusOn (*focused)) << label;
            else
                program.mainWindow->grabKeyboardFocus();
            // Cleared after the preparation and the focus change, so that what is compared below
            // comes from the key alone.
            program.calls.clear();
            key (c.keyName);
            // The calls are compared after the wait, and also when the wait has failed, so one
            // broken case can report both a wrong state and a wrong call.
            EXPECT_TRUE (test::pumpUntil (c.done)) << label;
            EXPECT_EQ (program.calls, c.calls) << label;
        }
    }

    TEST_P (KeyboardOnEveryScreen, TheKeysDoWhatTheTableSaysOnTheLibraryScreen)
    {
        // Enough rows for the table to scroll.
        auto products = program.model.products.get();
        // Both lists are copied, extended and assigned back whole. Each extra product also gets an
        // installed version under the same id, so that it counts as an installed one.
        auto installed = program.model.installed.get();
        for (int i = 0; i < 16; ++i)
        {
            const auto id = "extra-" + std::to_string (i);
            products.push_back (test::product (id, "Extra " + std::to_string (i), "Instrument"));
            installed[id] = "1.0";
        }
        program.model.products = products;
        program.model.installed = installed;
        auto parts = screen.parts();
        auto& table = parts.table;
        auto& model = program.model;
        // The new rows reach the table's layout some time after the model changes. The scroll
        // limits used below mean nothing until the content is taller than the view.
        ASSERT_TRUE (test::pumpUntil ([&] { return table.getVerticalScrollBar().isVisible(); })) << "the table scrolls";
        // Looks the row up on each call instead of keeping a pointer, as rows may be replaced when
        // the model changes. The product must be listed at that moment, because the row is
        // dereferenced without a check.
        auto rowButton = [&]() -> juce::Component* { return &table.row ("kelphall")->uninstallButton(); };
        // Returns a preparation step holding a fixed y. In scrollTo (bottom()) the limit is
        // therefore computed while the list of cases is being built, before the first case runs.
        auto scrollTo = [&] (int y) { return [&table, y] { table.setViewPosition (0, y); }; };
        // Takes y as a function that is asked again on each poll, unlike scrollTo. It also
        // requires the row's button to keep the focus: the scrolling keys must move the view and
        // leave the focus alone.
        auto scrolledTo = [&] (std::function<int()> y)
        { return [&table, rowButton, y] { return table.getViewPositionY() == y() && rowButton()->hasKeyboardFocus (false); }; };
        // The largest y the view can scroll to. With content 1000 high and a view of 400 it is
        // 600.
        auto bottom = [&] { return table.getViewedComponent()->getHeight() - table.getViewHeight(); };
        auto nothing = [] {};
        auto segment = [] (SegmentedPicker& picker, size_t i)
        {
            return [&picker, i]() -> juce::Component* { return &picker.segment (i); };
        };
        // Used together with the model's value below: after an arrow key, the choice and the focus
        // must both be on the same segment.
        auto holds = [] (SegmentedPicker& picker, size_t i)
        { return [&picker, i] { return picker.segment (i).hasKeyboardFocus (false); }; };
        // The filter and the index are copied because these parameters are gone when the condition
        // runs; the model and the pickers outlive the call and are held by reference.
        auto filterIs = [&] (LibraryFilter f, size_t i)
        { return [&, f, i] { return model.filter.get() == f && holds (parts.filterPicker, i)(); }; };
        auto typeIs = [&] (ProductType t, size_t i)
        { return [&, t, i] { return model.productType.get() == t && holds (parts.typePicker, i)(); }; };
        auto allApps = [&] { model.filter = LibraryFilter::allApps; };
        auto allTypes = [&] { model.productType = ProductType::all; };
        auto groupBy = [&] (bool on) { return [&, on] { return model.groupByType.get() == on; }; };
        auto toggle = [&]() -> juce::Component* { return &parts.groupByType; };
        // One press of Up or Down must scroll by exactly this much: from 0 to one row, and from
        // two rows back to one.
        const auto row = ProductRow::height;

        // The order matters. The filter goes from all apps to installed with Right, to updates,
        // stays there on another Right, returns to installed with Left, and so on: the ends do not
        // wrap round. The last filter case goes back to all apps, so the rows are listed for the
        // scrolling cases. Page Down lands on the smaller of one view height and the limit: with a
        // view of 400 and a limit of 300 it is 300. The cases without a control have nothing to
        // wait for and check that no call was made.
        runKeyCases (
            program,
            {
                {"Group by type", [&] { model.groupByType = false; }, toggle, "space", groupBy (true)},
                {"Group by type", nothing, toggle, "Return", groupBy (false)},
                {"the tabs' first segment", allApps, segment (parts.filterPicker, 0), "space",
                 filterIs (LibraryFilter::allApps, 0)},
                {"the tabs' first segment", allApps, segment (parts.filterPicker, 0), "Right",
                 filterIs (LibraryFilter::installed, 1)},
                {"the tabs' second segment", nothing, segment (parts.filterPicker, 1), "Right",
                 filterIs (LibraryFilter::updates, 2)},
                {"the tabs' last segment", nothing, segment (parts.filterPicker, 2), "Right",
                 filterIs (LibraryFilter::updates, 2)},
                {"the tabs' last segment", nothing, segment (parts.filterPicker, 2), "Left",
                 filterIs (LibraryFilter::installed, 1)},
                {"the tabs' first segment", allApps, segment (parts.filterPicker, 0), "Left",
                 filterIs (LibraryFilter::allApps, 0)},
                {"the tabs' last segment", allApps, segment (parts.filterPicker, 2), "space",
                 filterIs (LibraryFilter::updates, 2)},
                {"the tabs' first segment", nothing, segment (parts.filterPicker, 0), "Return",
                 filterIs (LibraryFilter::allApps, 0)},
                {"the type filter's first segment", allTypes, segment (parts.typePicker, 0), "Down",
                 typeIs (ProductType::instruments, 1)},
                {"the type filter's second segment", nothing, segment (parts.typePicker, 1), "Up", typeIs (ProductType::all, 0)},
                {"the type filter's third segment", nothing, segment (parts.typePicker, 2), "space",
                 typeIs (ProductType::effects, 2)},
                {"the type filter's first segment", allTypes, segment (parts.typePicker, 0), "Right",
                 typeIs (ProductType::instruments, 1)},
                {"a row's button",
                 [&]
                 {
                     // The case before this one leaves the type filter on instruments. All types
                     // must be listed again before scrolling, so that the table has its full
                     // height.
                     allTypes();
                     scrollTo (0)();
                 },
                 rowButton, "Down", scrolledTo ([=] { return row; })},
                {"a row's button", scrollTo (2 * row), rowButton, "Up", scrolledTo ([=] { return row; })},
                {"a row's button", scrollTo (0), rowButton, "Next",
                 scrolledTo ([&] { return std::min (table.getViewHeight(), bottom()); })},
                {"a row's button", scrollTo (bottom()), rowButton, "Prior",
                 scrolledTo ([&] { return bottom() - table.getViewHeight(); })},
                {"a row's button", scrollTo (0), rowButton, "End", scrolledTo (bottom)},
                {"a row's button", scrollTo (row), rowButton, "Home", scrolledTo ([] { return 0; })},
                {"a row's button", scrollTo (0), rowButton, "Escape", scrolledTo ([] { return 0; })},
                {"a row's button", scrollTo (0), rowButton, "space", scrolledTo ([] { return 0; }), {"uninstall kelphall"}},
                {"no control", nothing, []() -> juce::Component* { return nullptr; }, "space", [] { return true; }},
                {"no control", nothing, []() -> juce::Component* { return nullptr; }, "Escape", [] { return true; }},
                {"no control", nothing, []() -> juce::Component* { return nullptr; }, "Down", [] { return true; }},
            });
    }

    TEST_P (KeyboardOnEveryScreen, TheKeysDoWhatTheTableSaysInEveryGame)
    {
        // Chosen before the panel's parts are used: a control can take the keyboard focus only
        // while it is showing.
        program.model.tab = LibraryTab::games;
        auto& games = program.model.games();
        auto panel = screen.parts().gamesPanel.parts();
        auto& picker = panel.picker;
        auto segment = [&] (size_t i)
        {
            return [&picker, i]() -> juce::Component* { return &picker.segment (i); };
        };
        // The model's tab and the focused segment must agree, just as with the pickers on the
        // library screen.
        auto showing = [&] (GameTab tab, size_t i)
        { return [&, tab, i] { return games.tab.get() == tab && picker.segment (i).hasKeyboardFocus (false); }; };
        auto show = [&] (GameTab tab) { return [&, tab] { games.tab = tab; }; };
        // The squares, letters and buttons are fetched when a case asks for them, after its
        // preparation has brought their game to the front.
        auto square = [&]() -> juce::Component* { return &panel.ticTacToe.board().button (0); };
        auto letter = [&]() -> juce::Component* { return &panel.hangman.keyboard().button (0); };
        auto shoot = [&]() -> juce::Component* { return &panel.basketball.shoot(); };

        // The picker's cases form a chain: Right twice leads from tic-tac-toe by way of hangman to
        // basketball, Down stays on the last segment, Left and Up lead back to tic-tac-toe. Right
        // and Down both go forward, Left and Up both go back. Then Space on the last segment picks
        // basketball directly.
        runKeyCases (
            program,
            {
                {"the game picker's first segment", show (GameTab::ticTacToe), segment (0), "Right",
                 showing (GameTab::hangman, 1)},
                {"the game picker's second segment", [] {}, segment (1), "Right", showing (GameTab::basketball, 2)},
                {"the game picker's last segment", [] {}, segment (2), "Down", showing (GameTab::basketball, 2)},
                {"the game picker's last segment", [] {}, segment (2), "Left", showing (GameTab::hangman, 1)},
                {"the game picker's second segment", [] {}, segment (1), "Up", showing (GameTab::ticTacToe, 0)},
                {"the game picker's last segment", [] {}, segment (2), "space", showing (GameTab::basketball, 2)},
                {"tic-tac-toe's first square",
                 [&]
                 {
                     // The game is shown first so that its square can take the focus. The empty
                     // board leaves the first square free for Space to mark with an x.
                     show (GameTab::ticTacToe)();
                     games.board = TicTacToe::emptyBoard;
                 },
                 square, "space", [&] { return games.board.get()[0] == Mark::x; }},
                {"hangman's first letter",
                 [&]
                 {
                     // The word is fixed to make the outcome certain: "ECHO" has no A, so Space on
                     // the first letter is a miss, which is why this case expects the mascot's
                     // laugh.
                     show (GameTab::hangman)();
                     games.word = "ECHO";
                     games.guesses = Guesses{};
                 },
                 letter,
                 "space",
                 [&] { return games.guesses.get() == Guesses{'A'}; },
                 {"laughBuddy"}},
                {"basketball's Shoot", show (GameTab::basketball), shoot, "space", [&] { return games.shot->has_value(); }},
            });

        // A game that hides with the focus in it hands the focus to the first control of the next.
        using Control = std::function<juce::Component*()>;
        // The aim's slider is the first control of basketball, while the case above presses its
        // Shoot button. So the game is entered at one control and left from another.
        auto angle = [&]() -> juce::Component* { return &panel.basketball.angle(); };
        for (const auto& [from, inside, to, first] :
             {std::tuple<GameTab, Control, GameTab, Control>{GameTab::ticTacToe, square, GameTab::hangman, letter},
              {GameTab::hangman, letter, GameTab::basketball, angle},
              {GameTab::basketball, shoot, GameTab::ticTacToe, square}})
        {
            // The cases above left an x in the first square and A among the guesses. Both are
            // cleared because this loop needs the first square and the first letter to take the
            // focus.
            games.board = TicTacToe::emptyBoard;
            games.guesses = Guesses{};
            games.resetCourt(); // the shot above disabled the aim while it runs
            // The game must be showing before one of its controls can be focused; after that the
            // switch to the next game hides the focused control.
            games.tab = from;
            ASSERT_TRUE (focusOn (*inside())) << rawValue (from);
            games.tab = to;
            EXPECT_TRUE (test::pumpUntil ([&] { return first()->hasKeyboardFocus (false); }))
                << rawValue (from) << " to " << rawValue (to);
        }
    }

    TEST_F (KeyboardSafety, TheDownloadListTakesTheFocusKeepsItInsideAndGivesItBack)
    {
        // Entries in different states are needed, because the buttons the walk expects depend on
        // the state of each entry.
        program.model.downloads = test::downloadEntriesOfEveryKind();
        auto parts = screen.parts();
        auto& button = parts.downloadsButton;
        auto& list = parts.downloadList;
        // The focus is put on the button first, so that Space opens the list and there is a known
        // place for the focus to return to at the end.
        ASSERT_TRUE (focusOn (button));
        key ("space");
        ASSERT_TRUE (test::pumpUntil ([&] { return list.isVisible(); })) << "Space on Downloads opens the list";
        EXPECT_TRUE (test::pumpUntil ([&] { return list.cancelAll.hasKeyboardFocus (false); })) << "the focus starts inside";

        // Tab walks the list's controls in reading order and stays inside it.
        std::vector<std::string> walked;
        // The focus starts on "Cancel all", so the first Tab reaches "Cancel fernloft" and the
        // sixth comes round to "Cancel all" again. That is why the button that had the focus first
        // stands last in the expected names.
        for (int i = 0; i < 6; ++i)
        {
            key ("Tab");
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_NE (focused, nullptr);
            EXPECT_TRUE (list.isParentOf (focused)) << "Tab " << i << " left the list";
            // A focused control that is not a button adds no name, so the comparison below would
            // come up short.
            if (auto* pressable = dynamic_cast<juce::Button*> (focused))
                walked.push_back (pressable->getTitle().isEmpty() ? pressable->getButtonText().toStdString()
                                                                  : pressable->getTitle().toStdString());
        }
        // The waiting entry (no name in this catalogue), the one downloading, the interrupted one,
        // the one handed off, then round again; the failed one offers nothing.
        EXPECT_EQ (walked, (std::vector<std::string>{"Cancel fernloft", "Cancel Lanternverb", "Cancel Kelp Hall",
                                                     "Resume Kelp Hall", "Show TrackNest.pkg in Files", "Cancel all"}));
        // The seventh Tab, from "Cancel all" on to "Cancel fernloft", the button that Space then
        // presses.
        key ("Tab");
        program.calls.clear();
        key ("space");
        EXPECT_EQ (program.calls, std::vector<std::string>{"cancel fernloft"}) << "Space presses the focused entry's button";

        key ("Escape");
        EXPECT_TRUE (test::pumpUntil ([&] { return ! list.isVisible(); })) << "Escape closes the list";
        EXPECT_TRUE (test::pumpUntil ([&] { return button.hasKeyboardFocus (false); })) << "the focus comes back";
    }

    /** Where the focus must go when a sheet or popover opens, and a key that closes it. */
    TEST_P (KeyboardOnEveryScreen, EverySheetAndThePopoverTakeTheFocusAndGiveItBack)
    {
        // Declared before the sheets that are given its path, so the folder is removed after they
        // are gone.
        test::TempFolder folder;
        // Focused before each sheet opens, it shows where a key went: if Space or Return reached
        // it under the sheet, groupByType would change. The checks need the setting to be off when
        // the test starts.
        auto& toggle = screen.parts().groupByType;
        auto& model = program.model;
        struct Sheet
        {
            std::string name;
            // Builds the sheet without starting it; the caller owns it and calls begin(). The
            // function passed in is run when the sheet is dismissed or answered.
            std::function<std::unique_ptr<WindowSheet> (std::function<void()> closed)> open;
            // Casts to the concrete sheet without a check, so it may be given only a sheet made by
            // the open function of the same entry.
            std::function<juce::Component*(WindowSheet&)> first;
        };
        // The alert has to stay first, because the Space and Return checks further down take it
        // with sheets.front().
        const std::vector<Sheet> sheets{
            {"the alert",
             [&] (auto closed)
             {
                 auto alert =
                     std::make_unique<WindowAlert> ("Installation refused", "Not signed.", window, program.theme->palette());
                 alert->panel().onDismiss = closed;
                 return alert;
             },
             [] (WindowSheet& sheet) -> juce::Component* { return &static_cast<WindowAlert&> (sheet).panel().ok; }},
            {"the save sheet",
             [&] (auto closed) {
                 // The answer is dropped: here it matters that the sheet reported back, not which
                 // file was chosen.
                 return std::make_unique<SaveDestinationSheet> (window, folder.path(), "Kelp Hall.pkg",
                                                                [closed] (auto) { closed(); });
             },
             [] (WindowSheet& sheet) -> juce::Component*
             { return static_cast<SaveDestinationSheet&> (sheet).panel().nameField(); }},
            {"the open sheet",
             [&] (auto closed)
             {
                 return std::make_unique<FileSheet> (window,
                                                     FileQuestion{.mode = FileQuestion::Mode::open,
                                                                  .title = "Install package",
                                                                  .folder = folder.path(),
                                                                  .pattern = "*.pkg"},
                                                     [closed] (auto) { closed(); });
             },
             [] (WindowSheet& sheet) -> juce::Component* { return static_cast<FileSheet&> (sheet).panel().fileList(); }},
            {"the sign-in sheet",
             [&] (auto closed)
             {
                 auto panel = std::make_unique<AccountPanel> (false);
                 // Set while the pointer still owns the panel; the next line moves it into the
                 // sheet and leaves the pointer null.
                 panel->onClose = closed;
                 return std::make_unique<AccountSheet> (std::move (panel), window);
             },
             [] (WindowSheet& sheet) -> juce::Component* { return &static_cast<AccountSheet&> (sheet).panel().email; }},
        };
        struct Close
        {
            const char* keyName;
            bool closes;
        };
        // Four sheets times three keys: twelve sheets, each opened afresh. Escape must close the
        // sheet; Down and Home must leave it open.
        for (const auto& sheet : sheets)
            for (const auto& [keyName, closes] : {Close{"Escape", true}, Close{"Down", false}, Close{"Home", false}})
            {
                const auto label = sheet.name + ", " + keyName;
                ASSERT_TRUE (focusOn (toggle));
                // Declared before the sheet, whose callback writes to it by reference, so it
                // outlives the sheet even when an assertion leaves the test early.
                bool closed = false;
                std::unique_ptr<WindowSheet> shown;
                shown = sheet.open ([&] { closed = true; });
                shown->begin();
                // Asked for after begin() and checked for null, since the field or list inside a
                // panel is handed out as a pointer.
                auto* first = sheet.first (*shown);
                ASSERT_NE (first, nullptr) << label;
                ASSERT_TRUE (test::pumpUntil ([&] { return first->hasKeyboardFocus (false); }))
                    << label << ": the focus starts inside";
                program.calls.clear();
                key (keyName);
                if (closes)
                {
                    EXPECT_TRUE (test::pumpUntil ([&] { return closed; })) << label << ": closed";
                }
                else
                {
                    EXPECT_FALSE (closed) << label;
                }
                EXPECT_EQ (program.calls, std::vector<std::string>{}) << label << ": nothing under the sheet ran";
                EXPECT_FALSE (model.groupByType.get()) << label << ": the focused control under the sheet was not pressed";
                if (! closes)
                {
                    EXPECT_TRUE (shown->hasKeyboardFocus (true)) << label << ": the focus stays inside";
                }
                // The callback above does no more than set a flag, so the sheet is ended here for
                // all three keys, Escape included. The focus must then return to the toggle that
                // had it before.
                shown->end();
                EXPECT_TRUE (test::pumpUntil ([&] { return toggle.hasKeyboardFocus (false); }))
                    << label << ": the focus comes back";
                // Destroyed before the next round, which starts by giving the toggle the focus
                // again.
                shown.reset();
            }

        // The alert's button takes Space and Return.
        for (const auto* keyName : {"space", "Return"})
        {
            // The same arrangement as above: if the alert let the key through, this toggle would
            // take it and the check on groupByType would fail.
            ASSERT_TRUE (focusOn (toggle));
            bool closed = false;
            auto shown = sheets.front().open ([&] { closed = true; });
            shown->begin();
            ASSERT_TRUE (test::pumpUntil ([&] { return sheets.front().first (*shown)->hasKeyboardFocus (false); }));
            key (keyName);
            EXPECT_TRUE (test::pumpUntil ([&] { return closed; })) << keyName;
            EXPECT_FALSE (model.groupByType.get()) << keyName;
        }

        // The mascot's popover: Space on "Kiko" opens it with the focus on its first toggle, Space
        // presses that toggle, Escape closes it, and the focus is on "Kiko" again.
        auto& bar = screen.parts().buddyBar;
        auto& buddy = model.buddy();
        ASSERT_TRUE (focusOn (bar.button()));
        key ("space");
        // There is no panel until the popover opens, so the pointer is tested before its toggle is
        // asked for the focus, on each poll.
        ASSERT_TRUE (test::pumpUntil ([&] { return bar.panel() != nullptr && bar.panel()->showKiko.hasKeyboardFocus (false); }))
            << "the focus starts inside the popover";
        // A copy of the value, not the live setting, so that the two presses can be checked
        // against it: the first must change the setting and the second must bring it back.
        const bool shown = buddy.enabled;
        key ("space");
        EXPECT_TRUE (test::pumpUntil ([&] { return buddy.enabled.get() != shown; })) << "Space pressed \"Show Kiko\"";
        key ("space");
        EXPECT_TRUE (test::pumpUntil ([&] { return buddy.enabled.get() == shown; }));
        key ("Escape");
        // Both sides must agree: the panel is gone, and the model's settings flag is off again.
        EXPECT_TRUE (test::pumpUntil ([&] { return bar.panel() == nullptr && ! buddy.settings.get(); })) << "Escape closed it";
        EXPECT_TRUE (test::pumpUntil ([&] { return bar.button().hasKeyboardFocus (false); }))
            << "the focus comes back to \"Kiko\"";
        // The calls were last cleared in the loop over the sheets, so this covers the alert's
        // Space and Return as well as all the keys sent to the popover.
        EXPECT_EQ (program.calls, std::vector<std::string>{});
    }

    TEST_F (KeyboardSafety, SignedOutReturnOnlySignsInAndSpaceDoesNothing)
    {
        // These checks give the test its meaning: there has to be a row for emptySpots() to use,
        // and a button on screen whose accidental press would do harm.
        ASSERT_FALSE (screen.parts().table.rows().empty());
        ASSERT_NE (screen.parts().table.row ("kelphall"), nullptr);
        ASSERT_TRUE (screen.parts().table.row ("kelphall")->uninstallButton().isVisible()) << "a destructive button is on screen";

        for (auto& [spot, where] : emptySpots())
        {
            program.calls.clear();
            click (*where.first, where.second);
            key ("Return");
            key ("space");
            // Two keys, one call: Return runs the default button and Space adds nothing. A second
            // entry would mean that Space had pressed something too.
            EXPECT_EQ (program.calls, (std::vector<std::string>{"login(sign in)"})) << "after a click on " << spot;
        }
    }

    TEST_F (KeyboardSafety, SignedInNoKeyPressRunsAnythingAfterAClick)
    {
        program.signInWithUpdate();
        program.model.downloadStatus = Versions{};
        // A row with a visible download button gives a stray key something to set off.
        ASSERT_TRUE (screen.parts().table.row ("kelphall")->downloadButton().isVisible());

        for (auto& [spot, where] : emptySpots())
        {
            click (*where.first, where.second);
            key ("Return");
            key ("space");
            // The streamed message is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE (program.calls.empty()) << "after a click on " << spot << ": " << program.calls.front();
            // Cleared so that a call made after one spot is not reported again for the next.
            program.calls.clear();
        }
    }

    TEST_F (KeyboardSafety, UpdateAllAndUndoAreReachedByTabWithARingAndPressedByTheirKeys)
    {
        program.signInWithUpdate();
        // With the message and the undo flag set, the walk must find the undo button in addition
        // to the usual controls.
        program.model.message = "Kelp Hall was moved to the Trash. Restart any host that already loaded it.";
        program.model.undoAvailable = true;
        // A click on an empty spot, so that the walk starts from the window and not from a control
        // inside it.
        click (screen, {screen.getWidth() / 2, screen.parts().header.getBounds().getCentreY()});

        const auto [visited, withoutRing] = tabWalk();
        // Gives the position in the walk, or the number of names when the control was not visited.
        // The two assertions after it rule out that second case before positions are compared:
        // with "All apps" at 6, "Update all apps" must be at 5.
        auto at = [&] (const std::string& name) { return std::ranges::find (visited, name) - visited.begin(); };
        ASSERT_LT (at ("Update all apps"), static_cast<long> (visited.size()));
        ASSERT_LT (at ("Undo uninstall"), static_cast<long> (visited.size()));
        EXPECT_EQ (at ("Update all apps"), at ("All apps") - 1) << "last in the navigation row, beside the update indicator";
        EXPECT_EQ (at ("Undo uninstall"), at ("Kiko") - 1) << "after the table, on the message line";
        EXPECT_TRUE (withoutRing.empty()) << withoutRing.front() << " shows no focus ring";

        // The casts give both buttons one pointer type, which the braced list needs.
        for (auto* control :
             {static_cast<juce::Button*> (&screen.parts().updateAll), static_cast<juce::Button*> (&screen.parts().undoUninstall)})
            for (const char* press : {"Return", "space"})
            {
                program.calls.clear();
                control->grabKeyboardFocus();
                key (press);
                // The whole list is compared, so a key that pressed the button twice, or also
                // reached another one, fails.
                EXPECT_EQ (program.calls,
                           (std::vector<std::string>{control == &screen.parts().updateAll ? "updateAll" : "undoUninstall"}))
                    << press;
            }
    }

    TEST_F (KeyboardSafety, AClickedButtonActsOnceAndKeepsNoFocus)
    {
        auto& uninstall = screen.parts().table.row ("kelphall")->uninstallButton();
        // Sent as a real mouse click through the X server, because the point is what the mouse
        // does to the focus.
        click (uninstall, uninstall.getLocalBounds().getCentre());
        EXPECT_EQ (program.calls, (std::vector<std::string>{"uninstall kelphall"}));
        EXPECT_FALSE (uninstall.hasKeyboardFocus (false));

        key ("Return");
        key ("space");
        // The list is not cleared after the click, so it shows the whole story: the click
        // uninstalls once, Return goes to the default button and signs in, Space does nothing. A
        // button that had kept the focus would have added a second uninstall.
        EXPECT_EQ (program.calls, (std::vector<std::string>{"uninstall kelphall", "login(sign in)"}));
    }

    TEST_P (KeyboardOnEveryScreen, TabWalksTheControlsInReadingOrderWithARing)
    {
        // Start from the window itself, as after a click on an empty spot.
        click (screen, {screen.getWidth() / 2, screen.parts().header.getBounds().getCentreY()});

        const auto [visited, withoutRing] = tabWalk();

        // The full walk while signed out, from the header by way of the navigation row, the
        // filters and the rows to the bottom. A control that is added, removed or moved changes
        // this list.
        const std::vector<std::string> readingOrder{
            "Create account",
            "Sign in",
            "Library",
            "Local files",
            "Check for Hub update",
            "All apps",
            "Installed",
            "Updates",
            "Find an app",
            "Refresh",
            "All types",
            "Instruments",
            "Effects",
            "Software",
            "Group by type",
            "Uninstall Kelp Hall",
            "Uninstall Lanternverb",
            "Uninstall Kiko Tuner",
            "Kiko",
            "Games",
        };
        EXPECT_EQ (visited, readingOrder);
        EXPECT_TRUE (withoutRing.empty()) << withoutRing.front() << " shows no focus ring";

        // Return now presses what the ring shows: Tab back to "Sign in"'s neighbour and press it.
        program.calls.clear();
        key ("shift+Tab"); // back from "Create account" round to "Games"
        key ("Return");
        // An empty list shows that Return went to the focused "Games" button and not to the
        // default one, which would have recorded a sign-in.
        EXPECT_EQ (program.calls, (std::vector<std::string>{}));
        EXPECT_EQ (program.model.tab.get(), LibraryTab::games);
    }

    TEST_F (KeyboardSafety, EveryGameIsPlayedWithTheKeyboard)
    {
        program.model.tab = LibraryTab::games;
        auto& games = program.model.games();
        auto panel = screen.parts().gamesPanel.parts();
        // The controls ahead of each game; the last three are the game picker's segments. The
        // first name is also the one the walks are turned to below.
        const std::vector<std::string> header{"Create account",       "Sign in",     "Library", "Local files",
                                              "Check for Hub update", "Tic-tac-toe", "Hangman", "Basketball"};
        // Puts one game's controls between the header and the two buttons at the bottom. For
        // basketball that makes 8 + 4 + 2 = 14 names.
        auto expected = [&] (std::vector<std::string> game)
        {
            auto all = header;
            all.insert (all.end(), game.begin(), game.end());
            all.push_back ("Kiko");
            all.push_back ("Games");
            return all;
        };

        // Tab reaches every control of each game, in reading order, with a ring.
        std::vector<std::string> squares, letters;
        // The squares' names tell their state, so the board must still be empty when the walk over
        // tic-tac-toe is made.
        for (int i = 1; i <= 9; ++i)
            squares.push_back ("Square " + std::to_string (i) + ", empty");
        squares.push_back ("New game");
        for (auto letter : Hangman::alphabet)
            letters.emplace_back (1, letter);
        letters.push_back ("New word");
        for (const auto& [tab, controls] :
             {std::pair{GameTab::ticTacToe, squares}, std::pair{GameTab::hangman, letters},
              std::pair{GameTab::basketball, std::vector<std::string>{"Angle", "Power", "Shoot", "Reset score"}}})
        {
            games.tab = tab;
            // Not const, because the list is turned until "Create account" stands first: "Kiko,
            // Games, Create account, Sign in" becomes "Create account, Sign in, Kiko, Games". If
            // that name is missing the list stays as it is, and the comparison fails.
            auto [visited, withoutRing] = tabWalk();
            // The walk starts wherever the last one ended; the order round the window is what counts.
            if (auto first = std::ranges::find (visited, header.front()); first != visited.end())
                std::ranges::rotate (visited, first);
            EXPECT_EQ (visited, expected (controls)) << rawValue (tab);
            EXPECT_TRUE (withoutRing.empty()) << withoutRing.front() << " shows no focus ring";
        }

        // Hangman: typed letters are tried, and a miss makes the mascot laugh.
        games.tab = GameTab::hangman;
        games.word = "ECHO";
        games.guesses = Guesses{};
        // Moves away from the control where the last walk ended, so that the letters are typed at
        // the window and not at a button.
        click (screen, {screen.getWidth() / 2, screen.parts().header.getBounds().getCentreY()});
        program.calls.clear();
        key ("e");
        key ("z");
        EXPECT_EQ (games.guesses.get(), (Guesses{'E', 'Z'}));
        // E is in "ECHO" and Z is not, so of the two typed letters one makes the mascot laugh.
        EXPECT_EQ (program.calls, (std::vector<std::string>{"laughBuddy"}));

        // Tic-tac-toe: the arrows move over the board and Return marks a square.
        games.tab = GameTab::ticTacToe;
        games.board = TicTacToe::emptyBoard;
        auto& board = panel.ticTacToe.board();
        click (board.button (0), board.button (0).getLocalBounds().getCentre()); // a click marks the corner
        ASSERT_EQ (games.board.get()[0], Mark::x);
        ASSERT_EQ (games.board.get()[4], Mark::o) << "the mascot answers a corner in the centre";
        EXPECT_FALSE (board.button (1).hasKeyboardFocus (false)) << "a click leaves the focus where it was";
        // Given the focus directly, so that a single Tab leads into the board. Square 0 holds an x
        // by now, so the first free one is square 1.
        panel.picker.segment (2).grabKeyboardFocus();
        key ("Tab"); // from the picker's last segment to the first free square
        ASSERT_TRUE (board.button (1).hasKeyboardFocus (false));
        // From square 1 to square 2, which Return then marks. The board has x at 0 and 2 and the
        // mascot's o at 4.
        key ("Right");
        key ("Return");
        EXPECT_EQ (games.board.get()[2], Mark::x);
        // Not cleared since the hangman part: the one laugh is left over from there, and a sign-in
        // set off by Return would stand behind it.
        EXPECT_EQ (program.calls, (std::vector<std::string>{"laughBuddy"})) << "Return went to the square, not to \"Sign in\"";

        // Basketball: the arrows move a slider with the focus; Return on "Shoot" shoots.
        games.tab = GameTab::basketball;
        panel.basketball.angle().grabKeyboardFocus();
        key ("Right");
        // One press of the arrow must land on this value, so it depends on the angle the court
        // starts with and on the slider's step.
        EXPECT_EQ (games.angle.get(), 57.0);
        panel.basketball.shoot().grabKeyboardFocus();
        key ("Return");
        EXPECT_TRUE (games.shot->has_value());
        // While the shot is under way the button is disabled, so a second Return could not shoot
        // again.
        EXPECT_FALSE (panel.basketball.shoot().isEnabled());
    }

    TEST_F (KeyboardSafety, TheSaveSheetSavesOnReturnInItsNameFieldAndCancelsOnEscape)
    {
        test::TempFolder folder;
        struct Case
        {
            const char* keyName;
            // An empty value stands for a cancelled sheet.
            std::optional<std::filesystem::path> answer;
        };
        for (const auto& [keyName, expected] : {Case{"Return", folder / "Kelp Hall.pkg"}, Case{"Escape", std::nullopt}})
        {
            // Two levels tell two things apart: an empty outer value means that the sheet has not
            // answered yet, and an empty inner one that it was cancelled. After Return the inner
            // value is the path in the folder; after Escape the outer one is set and the inner one
            // is empty.
            std::optional<std::optional<std::filesystem::path>> answer;
            // Declared after the answer its callback writes to, so it is destroyed first. Each
            // round has a sheet of its own.
            SaveDestinationSheet sheet (window, folder.path(), "Kelp Hall.pkg", [&] (auto chosen) { answer = chosen; });
            sheet.begin();
            ASSERT_TRUE (test::pumpUntil (
                [&]
                {
                    // The field may not be there yet on the first polls, so null counts as "not
                    // ready" instead of ending the test.
                    auto* name = sheet.panel().nameField();
                    return name != nullptr && name->hasKeyboardFocus (false);
                }))
                << "the name field has the focus";
            key (keyName);
            // Must be fatal, since the next line reads the answer and may do so only once there is
            // one.
            ASSERT_TRUE (test::pumpUntil ([&] { return answer.has_value(); })) << keyName;
            EXPECT_EQ (*answer, expected) << keyName;
            EXPECT_EQ (program.calls, std::vector<std::string>{}) << "nothing under the sheet ran";
        }
    }
    // The four parameterised tests run once for each of the four variants, sixteen runs in all.
    // GoogleTest accepts only letters, digits and underscores in these names, hence the replaced
    // hyphens.
    INSTANTIATE_TEST_SUITE_P (SchemesAndDensities, KeyboardOnEveryScreen,
                              testing::Values (test::ScreenVariant{false, 1}, test::ScreenVariant{true, 1},
                                               test::ScreenVariant{false, 2}, test::ScreenVariant{true, 2}),
                              [] (const auto& test)
                              { return juce::String (test.param.name()).replace ("-", "_").toStdString(); });
} // namespace
} // namespace tsh
