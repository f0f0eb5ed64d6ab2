// The file choosers over the main window: the desktop's own through a stand-in XDG portal, the
// themed save and open sheets with the user's places where there is none, and the folder each starts in.
#include "hub/FileChoosers.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/desktop/UserFolders.h"
#include "support/PrivateSessionBus.h"
#include "support/TempFolder.h"
#include "support/app/Legibility.h"
#include "support/app/ScreenFixture.h"
#include "support/app/WindowActivation.h"
#include "support/app/XInput.h"
#include "ui/sheets/FileSheet.h"
#include "ui/sheets/SaveDestinationSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tsh
{
namespace
{
    using test::XInput::click;
    using test::XInput::key;

    /** An environment variable set, or unset, while it lives. */
    struct ScopedVariable
    {
        // An empty value means the variable is unset, not set to an empty text. The state before
        // is kept first, so nested uses undo each other as long as they end in reverse order,
        // which locals of a block do.
        ScopedVariable (std::string variable, const std::optional<std::string>& value)
            : name (std::move (variable))
        {
            // The text is copied into a string here because the pointer from getenv may not
            // outlive the setenv below.
            if (const auto* now = std::getenv (name.c_str()))
                previous = now;
            if (value)
                ::setenv (name.c_str(), value->c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }
        ~ScopedVariable()
        {
            // A variable that did not exist before is removed again: an empty text in its place
            // would be a different state for whoever reads it later.
            if (previous)
                ::setenv (name.c_str(), previous->c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }
        std::string name;
        std::optional<std::string> previous;
    };

    /** No session bus while it lives, as in the demo world: the themed choosers are shown. */
    struct NoSessionBus : ScopedVariable
    {
        // The tests declare this before their FileChoosers, so the bus is already gone when the
        // choosers are made and comes back only after they are destroyed.
        NoSessionBus()
            : ScopedVariable ("DBUS_SESSION_BUS_ADDRESS", std::nullopt)
        {
        }
    };

    std::filesystem::path rootOf (FileSheet& sheet)
    {
        return sheet.browser().getRoot().getFullPathName().toStdString();
    }

    // The parameter is the colour scheme, true for dark. The order of the members matters: the
    // program's initialiser reads the scheme, the window comes from the program, and the settings
    // file lies in the temporary folder, which must therefore outlive the defaults. A new folder
    // for each test means that no start folder is remembered from another one.
    struct Choosers : testing::TestWithParam<bool>
    {
        bool dark = GetParam();
        test::ScreenFixture program{{.dark = dark}};
        MainWindow& window = program.openWindow();
        test::TempFolder folder;
        UserDefaults defaults{folder / "settings.json"};

        void SetUp() override
        {
            // A fatal failure in SetUp keeps the test's body from running, so no test clicks or
            // types without a display or an active window.
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under an X server (Xvfb)";
            // The window must hold the X input focus for clicks and keys to reach it.
            ASSERT_EQ (test::activate (window), "");
        }
    };

    TEST_P (Choosers, TheSaveSheetShowsThePlacesAndAClickOnOneShowsItsFolder)
    {
        std::filesystem::create_directories (folder / "Downloads");
        std::filesystem::create_directories (folder / "Sound Library");
        const std::vector<Place> places{
            {"Home", folder.path()}, {"Downloads", folder / "Downloads"}, {"Sound Library", folder / "Sound Library"}};
        // Two layers tell three states apart: the outer one is empty until the callback has run,
        // then holds either nullopt for a cancel or the chosen path.
        std::optional<std::optional<std::filesystem::path>> answer;
        // The sheet is made directly, without FileChoosers, so its places are exactly the three
        // given here and not those of the user who runs the test.
        SaveDestinationSheet sheet (
            window, folder / "Downloads", "Kelp Hall.pkg", [&] (auto chosen) { answer = chosen; }, places);
        sheet.begin();
        auto& list = sheet.panel().places;
        // Showing alone is not enough: the check after the click that the focus is still in the
        // name field means something only if it was there before.
        ASSERT_TRUE (test::pumpUntil ([&] { return list.isShowing() && sheet.panel().nameField()->hasKeyboardFocus (false); }));
        ASSERT_EQ (list.places(), places);

        test::pumpFor (std::chrono::milliseconds (200)); // the browser lists the folder on its own thread
        test::writeScreenSnapshot (window, std::string ("screen-save-sheet-places-") + (dark ? "dark" : "light"));
        const auto measured = test::measureTexts (window);
        // A place has to pass three ways: its button is showing, its name was measured with drawn
        // pixels, and its accessible title is that same name.
        for (size_t i = 0; i < places.size(); ++i)
        {
            auto& button = list.button (i);
            EXPECT_TRUE (button.isShowing()) << places[i].name;
            EXPECT_TRUE (std::any_of (measured.begin(), measured.end(),
                                      [&] (const auto& text) { return text.text.text == places[i].name && text.pixels > 0; }))
                << places[i].name << " is drawn";
            // Fatal, because the next line dereferences the handler.
            ASSERT_NE (button.getAccessibilityHandler(), nullptr);
            EXPECT_EQ (button.getAccessibilityHandler()->getTitle().toStdString(), places[i].name);
        }
        // Gathered in a vector and compared with an empty one, so that a failure prints the
        // offending lines and not just their number.
        std::vector<std::string> problems;
        for (const auto& line : test::illegibleTexts (measured))
            problems.push_back (line);
        EXPECT_EQ (problems, std::vector<std::string>{}) << "every text of the sheet is legible";

        // Buttons have the index of their place: 2 is "Sound Library", and 1, used for Tab below,
        // is "Downloads".
        auto& library = list.button (2);
        click (library, library.getLocalBounds().getCentre());
        // The click is X input, which arrives as an event later, so the new root is waited for and
        // not read at once.
        ASSERT_TRUE (test::pumpUntil ([&] { return rootOf (sheet) == folder / "Sound Library"; })) << rootOf (sheet);
        EXPECT_EQ (sheet.panel().nameField()->getText().toStdString(), "Kelp Hall.pkg") << "the name stays";
        EXPECT_TRUE (sheet.panel().nameField()->hasKeyboardFocus (false)) << "a click leaves the focus in the name field";

        // Tab reaches the places; Return on one shows its folder too.
        for (int i = 0; i < 30 && juce::Component::getCurrentlyFocusedComponent() != &list.button (1); ++i)
            key ("Tab");
        // The loop above gives up after 30 presses, so this tells a place that was reached from a
        // loop that ran out.
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &list.button (1)) << "Downloads is reached by Tab";
        key ("Return");
        ASSERT_TRUE (test::pumpUntil ([&] { return rootOf (sheet) == folder / "Downloads"; })) << rootOf (sheet);

        // The callback runs within save(), so the answer is checked without pumping. It joins the
        // folder shown last with the text of the name field: the detour over "Sound Library"
        // leaves no trace in it.
        sheet.save();
        ASSERT_TRUE (answer.has_value());
        EXPECT_EQ (*answer, folder / "Downloads" / "Kelp Hall.pkg");
    }

    TEST_P (Choosers, WithoutAPortalEachSaveStartsInTheFolderOfTheLastOne)
    {
        NoSessionBus noBus;
        std::filesystem::create_directories (folder / "Sounds");
        FileChoosers choosers (window, defaults);
        std::vector<std::optional<std::filesystem::path>> answers;
        // Hands back the question so that the caller holds it while the sheet is open and can
        // dismiss it. Fatal assertions need a function returning void, so the lambda only expects
        // the sheet, and the callers assert it again before they use the pointer.
        const auto save = [&] (const std::string& name)
        {
            auto question = choosers.chooseSaveDestination (name, [&] (auto chosen) { answers.push_back (chosen); });
            EXPECT_TRUE (test::pumpUntil ([&] { return choosers.saveSheet() != nullptr; })) << "the themed sheet is shown";
            return question;
        };

        auto first = save ("Kelp Hall.pkg");
        ASSERT_NE (choosers.saveSheet(), nullptr);
        EXPECT_EQ (rootOf (*choosers.saveSheet()), downloadsFolder()) << "the first starts in Downloads";
        EXPECT_FALSE (choosers.saveSheet()->panel().places.places().empty()) << "the user's places are shown";
        // Takes the place of the user's browsing, so that the save lands in a folder other than
        // the one it started in.
        choosers.saveSheet()->browser().setRoot (juce::File (juce::String ((folder / "Sounds").string())));
        choosers.saveSheet()->save();
        ASSERT_EQ (answers.size(), 1u);
        EXPECT_EQ (answers[0], folder / "Sounds" / "Kelp Hall.pkg");
        // The old sheet must be gone before the next save, or the wait in the lambda would be
        // satisfied by it and the checks would look at the wrong sheet.
        ASSERT_TRUE (test::pumpUntil ([&] { return choosers.saveSheet() == nullptr; }));

        auto second = save ("Lanternverb.pkg");
        ASSERT_NE (choosers.saveSheet(), nullptr);
        EXPECT_EQ (rootOf (*choosers.saveSheet()), folder / "Sounds") << "the second starts where the first saved";
        EXPECT_EQ (choosers.saveSheet()->panel().nameField()->getText().toStdString(), "Lanternverb.pkg");
        // A start folder is kept per purpose: the save into "Sounds" has moved the one for saving,
        // while the one for packages is still Downloads.
        EXPECT_EQ (choosers.folders().startFolder (ChooserPurpose::choosingPackage), downloadsFolder())
            << "choosing a package remembers its own folder";
        // Dismissing calls the callback with nullopt, which makes the second answer; it does not
        // end the question silently.
        second->dismiss();
        ASSERT_EQ (answers.size(), 2u);
        EXPECT_EQ (answers[1], std::nullopt) << "dismissed as a cancel";
    }

    /** The browser's list of files, once it lists the given number of rows. */
    juce::FileListComponent* listing (FileSheet& sheet, int rows)
    {
        // The cast gives null when the browser shows its files in another kind of component. That
        // and a wait that runs out both return null, so callers assert the result before using it.
        auto* list = dynamic_cast<juce::FileListComponent*> (sheet.panel().fileList());
        // The count must match exactly. With one row expected, a listing that also held
        // "Notes.txt" would have two, and the wait would run out.
        if (list == nullptr || ! test::pumpUntil ([&] { return list->getModel()->getNumRows() == rows; }))
            return nullptr;
        return list;
    }

    TEST_P (Choosers, WithoutAPortalAPackageIsChosenOnTheOpenSheetWithThePlaces)
    {
        NoSessionBus noBus;
        const auto shelf = folder / "Package Shelf";
        std::filesystem::create_directories (shelf);
        const auto package = folder.write ("Package Shelf/Lanternverb.pkg", "package");
        folder.write ("Package Shelf/Notes.txt", "not offered");
        // A GTK bookmark is a URI, a space and a label. The space in the folder's name is
        // therefore written %20, and the label "Shelf" differs from the folder's name, so finding
        // it below shows that the label is what names the place.
        folder.write ("config/gtk-3.0/bookmarks", "file://" + folder.path().string() + "/Package%20Shelf Shelf\n");
        // Set before the choosers are made, so they find this bookmark file and not the one of the
        // user running the test.
        ScopedVariable config ("XDG_CONFIG_HOME", (folder / "config").string());
        FileChoosers choosers (window, defaults);
        std::vector<std::filesystem::path> chosen;
        const auto choose = [&]
        {
            // This callback takes a plain path, not an optional one as for saving: a cancel is
            // told by its never being called.
            choosers.choosePackage ("pkg", [&] (const std::filesystem::path& file) { chosen.push_back (file); });
            EXPECT_TRUE (test::pumpUntil ([&] { return choosers.packageSheet() != nullptr; })) << "the themed sheet is shown";
            return choosers.packageSheet();
        };
        // Waited for after each choice, because choose() would otherwise return the sheet that is
        // just closing.
        const auto closed = [&] { return test::pumpUntil ([&] { return choosers.packageSheet() == nullptr; }); };

        // The first starts in Downloads, with the places, the focus in its files and "Open".
        auto* sheet = choose();
        ASSERT_NE (sheet, nullptr);
        EXPECT_EQ (rootOf (*sheet), downloadsFolder());
        EXPECT_EQ (sheet->panel().confirmButton.getButtonText(), "Open");
        EXPECT_EQ (sheet->panel().heading.getText(), "Install package");
        ASSERT_NE (sheet->panel().fileList(), nullptr);
        // Passing true also accepts the focus in a child of the list, such as a row.
        ASSERT_TRUE (test::pumpUntil ([&] { return sheet->panel().fileList()->hasKeyboardFocus (true); }))
            << "the focus starts in the files";
        auto& list = sheet->panel().places;
        const auto& places = list.places();
        // Looked up by name, since the places before it depend on the machine; its position then
        // gives the index of its button.
        const auto bookmark =
            std::find_if (places.begin(), places.end(), [] (const Place& place) { return place.name == "Shelf"; });
        ASSERT_NE (bookmark, places.end()) << "the bookmark is a place";
        auto& shelfButton = list.button (static_cast<size_t> (bookmark - places.begin()));
        click (shelfButton, shelfButton.getLocalBounds().getCentre());
        ASSERT_TRUE (test::pumpUntil ([&] { return rootOf (*sheet) == shelf; })) << rootOf (*sheet);

        auto* files = listing (*sheet, 1);
        ASSERT_NE (files, nullptr) << "only the package is offered";
        test::writeScreenSnapshot (window, std::string ("screen-open-sheet-places-") + (dark ? "dark" : "light"));
        std::vector<std::string> problems;
        for (const auto& line : test::illegibleTexts (test::measureTexts (window)))
            problems.push_back (line);
        EXPECT_EQ (problems, std::vector<std::string>{}) << "every text of the sheet is legible";

        // A click selects the package; "Open" opens it.
        click (*files, files->getRowPosition (0, true).getCentre());
        // The selection has to arrive before "Open" is clicked, as the button acts on the selected
        // file.
        ASSERT_TRUE (test::pumpUntil ([&] { return files->getSelectedFile (0) == juce::File (package.string()); }));
        auto& open = sheet->panel().confirmButton;
        click (open, open.getLocalBounds().getCentre());
        ASSERT_TRUE (closed());
        EXPECT_EQ (chosen, std::vector<std::filesystem::path>{package});

        // The second starts where the first chose; Down selects the package, Return opens it.
        sheet = choose();
        ASSERT_NE (sheet, nullptr);
        EXPECT_EQ (rootOf (*sheet), shelf) << "the second starts in the folder of the first choice";
        // A new sheet has its own list, so the pointer from the first one must not be used again.
        files = listing (*sheet, 1);
        ASSERT_NE (files, nullptr);
        ASSERT_TRUE (test::pumpUntil ([&] { return files->hasKeyboardFocus (true); }));
        key ("Down");
        ASSERT_TRUE (test::pumpUntil ([&] { return files->getSelectedFile (0) == juce::File (package.string()); }));
        key ("Return");
        ASSERT_TRUE (closed());
        EXPECT_EQ (chosen, (std::vector<std::filesystem::path>{package, package}));

        // Escape cancels: nothing is called.
        sheet = choose();
        ASSERT_NE (sheet, nullptr);
        ASSERT_TRUE (test::pumpUntil ([&] { return sheet->panel().fileList()->hasKeyboardFocus (true); }));
        key ("Escape");
        ASSERT_TRUE (closed());
        EXPECT_EQ (chosen.size(), 2u) << "a cancel chooses nothing";
        EXPECT_EQ (choosers.folders().startFolder (ChooserPurpose::saving), downloadsFolder())
            << "saving remembers its own folder";
    }

    /** A stand-in portal whose SaveFile (and OpenFile) answers with this Response. */
    std::string portal (const std::string& response)
    {
        // Describes one portal method: it replies with a request object and then sends the
        // Response signal. The response is put between double quotes in the JSON unescaped, so it
        // may only use single quotes itself.
        const auto method = [&] (const char* name)
        {
            return std::string ("\"") + name + R"(": {"in": ["s", "s", "a{sv}"], "out": ["o"], "reply": "request",
                "then_signal": {"interface": "org.freedesktop.portal.Request", "member": "Response", "arguments": ")" +
                   response + "\"}}";
        };
        return R"({"name": "org.freedesktop.portal.Desktop", "objects": {"/org/freedesktop/portal/desktop":
                   {"org.freedesktop.portal.FileChooser": {)" +
               method ("SaveFile") + ", " + method ("OpenFile") + "}}}}";
    }

    TEST_P (Choosers, WhereThePortalAnswersItsChooserIsAskedModalToTheMainWindow)
    {
        test::PrivateSessionBus bus;
        std::filesystem::create_directories (folder / "Sounds");
        // Differs from the suggested "Kelp Hall.pkg", so a match can only come from the portal's
        // answer.
        const auto chosen = folder / "Sounds" / "Kelp Hall 2.pkg";
        const auto package = folder.write ("Packages/Lanternverb.pkg", "package");
        FileChoosers choosers (window, defaults);
        // The portal names a parent window as "x11:" and the window's id in hexadecimal: an id of
        // 0x1a00003 gives "x11:1a00003".
        const auto windowName =
            "x11:" + juce::String::toHexString (
                         static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_uint> (window.getWindowHandle())))
                         .toStdString();

        {
            // Code 0 is success. Two URIs are sent and the first is the one expected, with its %20
            // turned back into spaces.
            test::StandInService service (portal ("(uint32 0, {'uris': <['file://" + folder.path().string() +
                                                  "/Sounds/Kelp%20Hall%202.pkg', 'file:///tmp/b.pkg']>})"));
            std::optional<std::optional<std::filesystem::path>> answer;
            auto question = choosers.chooseSaveDestination ("Kelp Hall.pkg", [&] (auto given) { answer = given; });
            ASSERT_TRUE (test::pumpUntil ([&] { return answer.has_value(); }));
            EXPECT_EQ (*answer, chosen);
            EXPECT_EQ (choosers.saveSheet(), nullptr) << "no themed sheet";
            // With no recorded call the text is empty, so the searches below fail with a message
            // instead of reading an empty optional.
            auto call = service.nextCall().value_or ("");
            EXPECT_NE (call.find ("('" + windowName + "', 'Save',"), std::string::npos) << call;
            EXPECT_NE (call.find ("'current_name': <'Kelp Hall.pkg'>"), std::string::npos) << call;
            // The folder travels as a byte string, hence the b before the quote, while the name
            // above is an ordinary string.
            EXPECT_NE (call.find ("'current_folder': <b'" + downloadsFolder().string() + "'>"), std::string::npos) << call;

            // The next save starts where this one saved.
            answer.reset();
            question = choosers.chooseSaveDestination ("Lanternverb.pkg", [&] (auto given) { answer = given; });
            call = service.nextCall().value_or ("");
            EXPECT_NE (call.find ("'current_folder': <b'" + (folder / "Sounds").string() + "'>"), std::string::npos) << call;
            // The callback writes to a local of this block, so its answer is awaited before the
            // block ends.
            ASSERT_TRUE (test::pumpUntil ([&] { return answer.has_value(); }));
        }
        {
            test::StandInService service (portal ("(uint32 0, {'uris': <['file://" + package.string() + "']>})"));
            std::optional<std::filesystem::path> opened;
            choosers.choosePackage ("pkg", [&] (const std::filesystem::path& file) { opened = file; });
            auto call = service.nextCall().value_or ("");
            EXPECT_NE (call.find (R"("method": "OpenFile")"), std::string::npos) << call;
            EXPECT_NE (call.find ("('" + windowName + "', 'Install package',"), std::string::npos) << call;
            // Two saves have gone to "Sounds" by now, yet the package chooser still starts in
            // Downloads.
            EXPECT_NE (call.find ("'current_folder': <b'" + downloadsFolder().string() + "'>"), std::string::npos)
                << "the package's chooser keeps its own folder: " << call;
            ASSERT_TRUE (test::pumpUntil ([&] { return opened.has_value(); }));
            EXPECT_EQ (*opened, package);
            EXPECT_EQ (choosers.folders().startFolder (ChooserPurpose::choosingPackage), folder / "Packages");
        }
        {
            // Code 1 is the user's cancel, which is final; code 2 in the next block is a failure
            // and leads to the themed sheet instead.
            test::StandInService cancelling (portal ("(uint32 1, @a{sv} {})"));
            std::optional<std::optional<std::filesystem::path>> answer;
            auto question = choosers.chooseSaveDestination ("Kelp Hall.pkg", [&] (auto given) { answer = given; });
            ASSERT_TRUE (test::pumpUntil ([&] { return answer.has_value(); }));
            EXPECT_EQ (*answer, std::nullopt) << "a cancel is a cancel";
            EXPECT_EQ (choosers.saveSheet(), nullptr) << "and shows no other chooser";
        }
        {
            test::StandInService failing (portal ("(uint32 2, @a{sv} {})"));
            auto question = choosers.chooseSaveDestination ("Kelp Hall.pkg", [&] (auto) {});
            ASSERT_TRUE (test::pumpUntil ([&] { return choosers.saveSheet() != nullptr; })) << "a failed portal falls back";
            // The cancel before this left the remembered folder alone, and the themed sheet starts
            // from the same one as the portal.
            EXPECT_EQ (rootOf (*choosers.saveSheet()), folder / "Sounds");
            question->dismiss();
        }
    }

    // Bool() runs each test with false and then true; the names end in "Light" and "Dark" in place
    // of an index.
    INSTANTIATE_TEST_SUITE_P (Schemes, Choosers, testing::Bool(),
                              [] (const testing::TestParamInfo<bool>& param) { return param.param ? "Dark" : "Light"; });
} // namespace
} // namespace tsh
