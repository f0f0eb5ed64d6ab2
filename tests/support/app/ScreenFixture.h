#pragma once

#include "WindowFixture.h"
#include "hub/HubMenus.h"
#include "hub/MainWindow.h"
#include "support/MessagePump.h"
#include "support/app/RecordingActions.h"
#include "ui/library/LibraryScreen.h"
#include "ui/look/HubTheme.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tsh::test
{
/** How a ScreenFixture starts: with the build's artwork or an empty resource folder, light or dark. */
struct ScreenSetting
{
    bool withArtwork = true;
    bool dark = false;
};

/**
    A library screen on a fixture model, with actions that record what they were asked: alone, of
    the size a test asks for (make()), or in the program's main window as the controller builds it,
    with the menu bar and its commands (openWindow()). No web session.
*/
struct ScreenFixture
{
    ModelFixture fixture;
    LibraryState& model = *fixture.model;
    std::vector<std::string> calls;
    /** The clock of a screen made alone; the window's screen runs on the real time, as the program's does. */
    double now = 10.0;
    bool reduceMotion = false;
    bool dark = false;
    /** The program's look, installed as it is in the program: JUCE's controls and every font use it. */
    std::unique_ptr<HubTheme> theme;
    Published<bool> refreshing{false};
    /** The screen made last: the fixture's own, or the window's content. */
    LibraryScreen* screen = nullptr;
    std::unique_ptr<MainWindow> mainWindow;

    explicit ScreenFixture (ScreenSetting setting = {})
        : fixture (setting.withArtwork)
        , dark (setting.dark)
    {
    }

    ~ScreenFixture()
    {
        mainWindow.reset();
        ownScreen.reset();
        if (program != nullptr)
        {
            program->commands.setFirstCommandTarget (nullptr);
            pumpPending();
        }
    }

    ScreenFixture (const ScreenFixture&) = delete;
    ScreenFixture& operator= (const ScreenFixture&) = delete;

    LibraryActions recordingActions() { return test::recordingActions (calls); }

    /** A screen of its own, not on the desktop, in the scheme `dark` says now. */
    LibraryScreen& make (int width = 1000, int height = 720)
    {
        screen = nullptr;
        ownScreen.reset();
        installTheme();
        auto environment = screenEnvironment();
        environment.clock = [this] { return now; };
        ownScreen = std::make_unique<LibraryScreen> (model, recordingActions(), std::move (environment));
        ownScreen->setSize (width, height);
        screen = ownScreen.get();
        return *screen;
    }

    /**
        The program's main window, opened once: the theme, the menu bar and its commands, the
        library screen; placed as the placement says.
    */
    MainWindow& openWindow (MainWindow::Placement placement = {})
    {
        installTheme();
        program = std::make_unique<Program> (calls);
        auto content = std::make_unique<LibraryScreen> (model, recordingActions(), screenEnvironment());
        screen = content.get();
        mainWindow = std::make_unique<MainWindow> (std::move (content), program->menus, program->commands,
                                                   MainWindow::Callbacks{}, std::move (placement));
        mainWindow->requireContentSize (LibraryScreen::minimumWidth, LibraryScreen::minimumHeight);
        pumpFor (std::chrono::milliseconds (100));
        return *mainWindow;
    }

    /** The commands of the window openWindow() opened, as the menu bar and the shortcuts reach them. */
    juce::ApplicationCommandManager& commands() { return program->commands; }

    /** The fixture catalogue: a few of each type, with the maker's artwork where it exists; none installed. */
    void useCatalogue()
    {
        model.products = std::vector<Product>{product ("kelphall", "Kelp Hall", "Instrument"),
                                              product ("glasswing-strings", "Glasswing Strings", "Instrument"),
                                              product ("tindle-swellforge", "Swellforge", "Effect"),
                                              product ("lanternverb", "Lanternverb", "Effect"),
                                              product ("hollow-echo", "Hollow Echo", "Effect"),
                                              product ("track-nest", "TrackNest", "Application"),
                                              product ("kiko-tuner", "Kiko Tuner", "Application")};
    }

    /** Three of the catalogue installed: Kelp Hall (older than its grant), Lanternverb and Kiko Tuner. */
    void installSome() { model.installed = Versions{{"kelphall", "2.1"}, {"lanternverb", "1.6"}, {"kiko-tuner", "0.9"}}; }

    /** Signed in with grants, a running transfer, an update and installed products. */
    void signInWithGrants()
    {
        model.session = account ({grant ("kelphall", "2.4", "universal"), grant ("glasswing-strings", "1.0", "arm64"),
                                  grant ("tindle-swellforge", "3.2", "x86_64"), grant ("lanternverb", "1.6", "universal"),
                                  grant ("track-nest", "5.0.2", "universal")});
        installSome();
        model.downloadStatus = Versions{{"tindle-swellforge", "4.1 MB of 18.6 MB"}};
    }

    /** Signed in as signInWithGrants() leaves it, with a known Hub update and a message as well. */
    void signInWithUpdate()
    {
        signInWithGrants();
        model.hubRelease = HubRelease{"1.3.0", *Url::parse ("https://downloads.tindlesounds.example/TindleSoundsHub-1.3.0.pkg")};
        model.message = "Saved Swellforge-3.2.pkg to Downloads.";
    }

private:
    /** The window's commands and menus, as the controller registers them; "quit" is recorded. */
    struct Program
    {
        explicit Program (std::vector<std::string>& calls)
            : target ([&calls] { calls.push_back ("quit"); })
        {
            commands.registerAllCommandsForTarget (&target);
            commands.setFirstCommandTarget (&target);
        }

        juce::ApplicationCommandManager commands;
        HubCommands target;
        HubMenus menus{commands};
    };

    std::unique_ptr<LibraryScreen> ownScreen;
    std::unique_ptr<Program> program;

    void installTheme()
    {
        theme.reset();
        theme = std::make_unique<HubTheme> (dark, BundleResources (TSH_BUILD_RESOURCES));
    }

    ScreenEnvironment screenEnvironment()
    {
        ScreenEnvironment environment{dark, reduceMotion};
        environment.refreshing = &refreshing;
        return environment;
    }
};
} // namespace tsh::test
