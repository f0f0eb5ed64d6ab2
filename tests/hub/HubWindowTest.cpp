#include "hub/Hub.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/network/HttpClient.h"
#include "site/SessionFlags.h"
#include "support/BundleFixture.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "ui/library/LibraryScreen.h"
#include "ui/library/MessageLine.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    namespace Ids = juce::StandardApplicationCommandIDs;

    /** A launched controller with its real window, on the X server the tests run under. */
    struct LaunchedHub : testing::Test
    {
        test::TempFolder folder;
        UserDefaults defaults{folder / "settings.json"};
        BundleResources resources{TSH_BUILD_RESOURCES};
        std::unique_ptr<HttpClient> http = makeCurlHttpClient();
        std::unique_ptr<WebEngine> web = makeHelperWebEngine (helperBesideExecutable(), (folder / "web").string());
        // Counts calls of the hub's terminate callback. The callback does nothing else, so the hub
        // lives on and one test can try several ways of quitting.
        int terminations = 0;
        // Declared after the client and the engine it is given, so that even without TearDown it
        // would be destroyed before them.
        std::unique_ptr<Hub> hub;

        void SetUp() override
        {
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "window tests run under an X server (Xvfb)";
            // Port 9 on loopback refuses at once: the launch's catalogue refresh fails quietly.
            hub = std::make_unique<Hub> (HubEnvironment{defaults, resources, *http, [this] { ++terminations; },
                                                        "http://127.0.0.1:9/catalogue.json", web.get()});
            hub->applicationDidFinishLaunching();
            test::pumpFor (std::chrono::milliseconds (200));
        }

        void TearDown() override
        {
            hub.reset();
            test::pumpPending();
        }

        // Asks the window's menu model for a menu by its place in the bar: 0 is the application's
        // menu, 1 is Edit. The model wants the name as well as the index, so it is looked up from
        // the same list.
        juce::PopupMenu menu (int index)
        {
            auto& model = hub->window()->menus();
            return model.getMenuForIndex (index, model.getMenuBarNames()[index]);
        }

        std::vector<std::pair<std::string, int>> itemsOf (const juce::PopupMenu& popup)
        {
            std::vector<std::pair<std::string, int>> items;
            for (juce::PopupMenu::MenuItemIterator it (popup); it.next();)
                items.emplace_back (it.getItem().text.toStdString(),
                                    it.getItem().commandManager != nullptr ? it.getItem().itemID : 0);
            return items;
        }

        // Gives the first shortcut assigned to the command. With none assigned it returns a
        // default KeyPress, which equals none of the expected keys, so the test fails instead of
        // indexing an empty array.
        juce::KeyPress keyFor (int commandId)
        {
            auto keys = hub->commands().getKeyMappings()->getKeyPressesAssignedToCommand (commandId);
            return keys.isEmpty() ? juce::KeyPress() : keys[0];
        }
    };

    TEST_F (LaunchedHub, OpensTheLibraryWindow)
    {
        auto* window = hub->window();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "Tindle Sounds Hub");
        EXPECT_TRUE (window->isVisible());
        EXPECT_TRUE (window->isOnDesktop());

        auto* content = window->getContentComponent();
        ASSERT_NE (content, nullptr);
        // The size is that of the content alone; the window's own frame and menu bar come on top
        // of it.
        EXPECT_EQ (content->getWidth(), 1000);
        EXPECT_EQ (content->getHeight(), 720);

        // Centred on its display.
        auto display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
        ASSERT_NE (display, nullptr);
        // Only the horizontal centre is compared, against the display's user area. The tolerance
        // of 2 leaves room for halves lost to whole-number coordinates.
        EXPECT_NEAR (window->getScreenBounds().getCentreX(), display->userArea.getCentreX(), 2);
    }

    TEST_F (LaunchedHub, CannotBeMadeSmallerThanTheMinimum)
    {
        auto* window = hub->window();
        // What a drag of the window's edge does: the window's constrainer has the last word.
        window->setBoundsConstrained (window->getBounds().withSize (300, 200));
        test::pumpFor (std::chrono::milliseconds (100));

        // The window's own minimum is 680 x 460; the library screen needs 720 points of width.
        EXPECT_EQ (window->getContentComponent()->getWidth(), 720);
        // Each side is raised by a different limit: the width from 300 past the window's 680 to
        // the screen's 720, the height from 200 to the window's 460.
        EXPECT_EQ (window->getContentComponent()->getHeight(), 460);
    }

    TEST_F (LaunchedHub, HasTheApplicationAndEditMenusOnly)
    {
        auto names = hub->window()->menus().getMenuBarNames();
        EXPECT_EQ (names, (juce::StringArray{"Tindle Sounds Hub", "Edit"}));

        EXPECT_EQ (itemsOf (menu (0)), (std::vector<std::pair<std::string, int>>{{"Quit Tindle Sounds Hub", Ids::quit}}));
        EXPECT_EQ (itemsOf (menu (1)),
                   (std::vector<std::pair<std::string, int>>{
                       {"Cut", Ids::cut}, {"Copy", Ids::copy}, {"Paste", Ids::paste}, {"Select All", Ids::selectAll}}));

        const auto command = juce::ModifierKeys::commandModifier;
        EXPECT_EQ (keyFor (Ids::quit), juce::KeyPress ('q', command, 0));
        EXPECT_EQ (keyFor (Ids::cut), juce::KeyPress ('x', command, 0));
        EXPECT_EQ (keyFor (Ids::copy), juce::KeyPress ('c', command, 0));
        EXPECT_EQ (keyFor (Ids::paste), juce::KeyPress ('v', command, 0));
        EXPECT_EQ (keyFor (Ids::selectAll), juce::KeyPress ('a', command, 0));
    }

    TEST_F (LaunchedHub, QuitAndClosingEndTheProgram)
    {
        EXPECT_TRUE (
            hub->commands().getKeyMappings()->keyPressed (juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0), nullptr));
        EXPECT_EQ (terminations, 1);

        EXPECT_TRUE (hub->commands().invokeDirectly (Ids::quit, false));
        EXPECT_EQ (terminations, 2);

        hub->window()->closeButtonPressed();
        EXPECT_EQ (terminations, 3);
    }

    TEST_F (LaunchedHub, EditCommandsReachTheFocusedTextField)
    {
        // The field belongs to this test: adding it to the content makes it a child there but
        // hands over no ownership.
        juce::TextEditor field;
        field.setBounds (10, 10, 200, 24);
        hub->window()->getContentComponent()->addAndMakeVisible (field);
        hub->window()->toFront (true);
        field.setText ("kelp hall");
        field.grabKeyboardFocus();
        // The X server grants focus some time after it is asked for, and the edit commands act on
        // the focused field, so they must wait for it.
        ASSERT_TRUE (test::pumpUntil ([&] { return field.hasKeyboardFocus (true); }, std::chrono::seconds (5)));

        auto& commands = hub->commands();
        // Each step builds on the one before: Select All makes the selection that Copy reads and
        // Cut then removes. Passing false runs a command at once instead of posting it, so its
        // result can be checked on the next line.
        ASSERT_TRUE (commands.invokeDirectly (Ids::selectAll, false));
        EXPECT_EQ (field.getHighlightedText(), "kelp hall");

        ASSERT_TRUE (commands.invokeDirectly (Ids::copy, false));
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "kelp hall");

        ASSERT_TRUE (commands.invokeDirectly (Ids::cut, false));
        EXPECT_TRUE (field.getText().isEmpty());

        ASSERT_TRUE (commands.invokeDirectly (Ids::paste, false));
        // The first paste leaves the caret behind its text, so the second adds to it and the field
        // holds the words twice.
        ASSERT_TRUE (commands.invokeDirectly (Ids::paste, false));
        EXPECT_EQ (field.getText(), "kelp hallkelp hall");

        // Taken out before the local field is destroyed, so the hub's content is left as it was
        // found.
        hub->window()->getContentComponent()->removeChildComponent (&field);
    }

    TEST_F (LaunchedHub, NoticeIsASheetModalToTheWindowWithItsInformativeText)
    {
        hub->notice ("Installation refused", "This package is not signed by Tindle.");
        // The panel takes the keyboard focus when the window manager has given the window the
        // focus, which a loaded machine can delay: wait for that, not for a time.
        ASSERT_TRUE (test::pumpUntil (
            [&]
            {
                const auto shown = hub->alertsShown();
                return ! shown.empty() && shown.front()->panel().hasKeyboardFocus (true);
            }));

        const auto alerts = hub->alertsShown();
        ASSERT_EQ (alerts.size(), 1u);
        auto& alert = *alerts.front();
        auto& panel = alert.panel();
        EXPECT_EQ (alert.getTitle(), "Installation refused");
        EXPECT_EQ (panel.title.text(), "Installation refused");
        EXPECT_EQ (panel.message.text(), "This package is not signed by Tindle.");
        EXPECT_TRUE (panel.message.isShowing());
        EXPECT_FALSE (panel.message.clipped());
        EXPECT_EQ (panel.ok.getButtonText(), "OK");
        EXPECT_TRUE (panel.ok.isShowing());

        // Over the window's content, which it blocks; the menu bar stays usable.
        auto* window = hub->window();
        EXPECT_EQ (alert.getParentComponent(), window);
        EXPECT_EQ (alert.getBounds(), window->getContentComponent()->getBounds());
        EXPECT_TRUE (alert.isCurrentlyModal (false));
        EXPECT_TRUE (window->getContentComponent()->isCurrentlyBlockedByAnotherModalComponent());
        auto* menuBar = window->getMenuBarComponent();
        ASSERT_NE (menuBar, nullptr);
        EXPECT_TRUE (menuBar->isEnabled());
        EXPECT_FALSE (menuBar->isCurrentlyBlockedByAnotherModalComponent());

        // Return presses its one button; nothing changes but the alert going.
        ASSERT_TRUE (panel.hasKeyboardFocus (true));
        window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        test::pumpPending();
        EXPECT_TRUE (hub->alertsShown().empty());
        EXPECT_FALSE (window->getContentComponent()->isCurrentlyBlockedByAnotherModalComponent());
        EXPECT_EQ (terminations, 0);
    }
    /** The program's HTTP client, telling the test of every request as it is sent. */
    struct RecordingHttpClient final : HttpClient
    {
        std::unique_ptr<HttpClient> real = makeCurlHttpClient();
        std::function<void (const HttpRequest&)> sent;

        std::unique_ptr<HttpTask> send (HttpRequest request, Completion completion) override
        {
            if (sent)
                sent (request);
            return real->send (std::move (request), std::move (completion));
        }
    };

    /** A controller over install roots of its own, launched by the test itself. */
    struct LaunchingHub : testing::Test
    {
        test::TempFolder folder;
        std::filesystem::path home = folder / "home";
        UserDefaults defaults{folder / "settings.json"};
        BundleResources resources{TSH_BUILD_RESOURCES};
        RecordingHttpClient http;
        std::unique_ptr<WebEngine> web = makeHelperWebEngine (helperBesideExecutable(), (folder / "web").string());
        std::unique_ptr<Hub> hub;
        // Kept as a member so that a test can pick the catalogue's request out from others.
        const std::string catalogueUrl = "http://127.0.0.1:9/catalogue.json";

        void SetUp() override
        {
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "window tests run under an X server (Xvfb)";
            HubEnvironment environment{defaults, resources, http, [] {}, catalogueUrl, web.get()};
            environment.installRoots = {folder / "system", home};
            hub = std::make_unique<Hub> (environment);
        }

        void TearDown() override
        {
            hub.reset();
            test::pumpPending();
        }

        // Looks the product up in the model as last scanned, without scanning itself. No entry
        // gives nullopt, which keeps "not installed" apart from any version text.
        std::optional<std::string> installedKelpHall() const
        {
            const auto& installed = hub->model().installed.get();
            auto found = installed.find ("kelphall");
            return found != installed.end() ? std::optional<std::string> (found->second) : std::nullopt;
        }

        void installKelpHall (const std::string& version)
        {
            test::makeBundle (home / "Library/Audio/Plug-Ins/VST3/Kelp Hall.vst3",
                              {{{"CFBundleIdentifier", "audio.tindle.kelphall"}, {"CFBundleShortVersionString", version}}});
        }
    };

    TEST_F (LaunchingHub, RefreshesThenScansThenDecidesAboutTheSavedSession)
    {
        // An interrupted sign-out: the launch's decision is to clear the website data, which
        // marks the controller as clearing at once.
        defaults.set (SessionFlags::logoutPending, true);
        installKelpHall ("2.1.0");

        std::vector<std::string> steps;
        auto note = [&] (const std::string& step)
        { steps.push_back (step + (hub->clearingAccount ? " after the decision" : "")); };
        http.sent = [&] (const HttpRequest& request)
        {
            if (request.url == catalogueUrl)
                note ("refresh");
        };
        auto scans = hub->model().installed.observe ([&] (const auto&) { note ("scan"); });

        hub->applicationDidFinishLaunching();

        // The window may become active as it is shown, which scans too; the launch's own steps come last.
        ASSERT_GE (steps.size(), 2u);
        EXPECT_EQ (std::vector<std::string> (steps.end() - 2, steps.end()), (std::vector<std::string>{"refresh", "scan"}));
        for (size_t i = 0; i + 2 < steps.size(); ++i)
            EXPECT_EQ (steps[i], "scan") << i;
        EXPECT_TRUE (hub->clearingAccount);
        EXPECT_EQ (installedKelpHall(), "2.1.0");
        test::pumpFor (std::chrono::milliseconds (200));
    }

    TEST_F (LaunchingHub, BecomingActiveScansAgain)
    {
        hub->applicationDidFinishLaunching();
        test::pumpFor (std::chrono::milliseconds (200));
        // The starting point: nothing is installed, so the version seen next can only come from
        // the second scan.
        EXPECT_EQ (installedKelpHall(), std::nullopt);

        // Back from the system installer: the new bundle shows at once, and so does its removal.
        installKelpHall ("2.1.0");
        hub->applicationDidBecomeActive();
        // Nothing is pumped after becoming active, so the scan must have updated the model before
        // the call returned.
        EXPECT_EQ (installedKelpHall(), "2.1.0");

        std::filesystem::remove_all (home / "Library/Audio/Plug-Ins/VST3/Kelp Hall.vst3");
        hub->applicationDidBecomeActive();
        EXPECT_EQ (installedKelpHall(), std::nullopt);
    }

    /** A launched controller whose settings cannot be written: a plain file stands where their folder belongs. */
    struct HubWithUnsavableSettings : testing::Test
    {
        test::TempFolder folder;
        std::filesystem::path blocker = folder.write ("config", "a file, not a folder");
        UserDefaults defaults{blocker / "settings.json"};
        BundleResources resources{TSH_BUILD_RESOURCES};
        std::unique_ptr<HttpClient> http = makeCurlHttpClient();
        std::unique_ptr<WebEngine> web = makeHelperWebEngine (helperBesideExecutable(), (folder / "web").string());
        std::unique_ptr<Hub> hub;
        const std::string notSaved =
            "Your settings could not be saved (" + blocker.string() + ": Not a directory). Changes last until you quit.";

        void SetUp() override
        {
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "window tests run under an X server (Xvfb)";
            hub = std::make_unique<Hub> (
                HubEnvironment{defaults, resources, *http, [] {}, "http://127.0.0.1:9/catalogue.json", web.get()});
            hub->applicationDidFinishLaunching();
            test::pumpFor (std::chrono::milliseconds (200));
        }

        void TearDown() override
        {
            hub.reset();
            test::pumpPending();
        }

        LibraryScreen::Parts screen() { return dynamic_cast<LibraryScreen&> (*hub->window()->getContentComponent()).parts(); }

        /** What the user does to change a list setting, which is written at once. */
        void toggleGroupByType()
        {
            const bool before = hub->model().groupByType;
            screen().groupByType.triggerClick();
            test::pumpPending();
            ASSERT_NE (hub->model().groupByType.get(), before);
        }
    };

    TEST_F (HubWithUnsavableSettings, TheMessageLineTellsItOnceAndTheProgramGoesOn)
    {
        // The launch's first writes (the mascot's settings) already failed.
        EXPECT_TRUE (screen().messageLine.isVisible());
        EXPECT_EQ (screen().messageLine.text().toStdString(), notSaved);
        EXPECT_FALSE (screen().messageLine.clipped());

        // Another message replaces it; the writes that keep failing do not bring it back, and
        // every change stays in memory.
        hub->model().message = "Refreshed the library.";
        toggleGroupByType();
        toggleGroupByType();
        hub->model().buddy().volume = 40;
        EXPECT_EQ (screen().messageLine.text(), "Refreshed the library.");
        EXPECT_EQ (hub->model().buddy().volume.get(), 40);
        EXPECT_EQ (defaults.numberFor (BuddyControl::volumeKey), 40.0);
    }

    TEST_F (HubWithUnsavableSettings, AGoodWriteEndsTheMessageAndALaterFailureIsToldAgain)
    {
        ASSERT_EQ (screen().messageLine.text().toStdString(), notSaved);

        // The folder can be made now: the next write saves everything, and the message, no longer
        // true, goes (the signed-out hint is back).
        std::filesystem::remove (blocker);
        toggleGroupByType();
        EXPECT_EQ (screen().messageLine.text().toStdString(), signedOutHint);
        EXPECT_TRUE (UserDefaults (blocker / "settings.json").boolFor (LibraryState::groupByTypeKey));

        // The folder is replaced by a file again: the next failure is told again.
        hub->model().message = "Refreshed the library.";
        std::filesystem::remove_all (blocker);
        folder.write ("config", "a file again");
        toggleGroupByType();
        EXPECT_EQ (screen().messageLine.text().toStdString(), notSaved);
    }
} // namespace
} // namespace tsh
