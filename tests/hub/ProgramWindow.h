/*
 * Builds a real main window over fixture data, so a test can drive the library screen without a
 * controller. A test fills the model with useCatalogue() and signInWithGrants(), works the screen
 * and reads in calls what was asked for; the library actions and the quit command both write to
 * that one list. The members refer to each other, so they must be declared in this order, and the
 * destructor takes the window down before what it uses.
 */
#pragma once

#include "hub/HubMenus.h"
#include "hub/MainWindow.h"
#include "support/MessagePump.h"
#include "support/ModelFixture.h"
#include "support/app/RecordingActions.h"
#include "ui/library/LibraryScreen.h"
#include "ui/look/HubTheme.h"

#include <memory>
#include <string>
#include <vector>

namespace tsh::test
{
/**
    The program's main window as the controller builds it: the theme, the menu bar, the library
    screen on a fixture model, with actions that record what they were asked. No web session.
*/
struct ProgramWindow
{
    explicit ProgramWindow (bool dark = false)
        : theme (dark, resources)
    {
        commands.registerAllCommandsForTarget (&hubCommands);
        commands.setFirstCommandTarget (&hubCommands);
        ScreenEnvironment environment{dark, false};
        // The screen gets only a pointer; the flag is a member declared before the window, so it
        // outlives the screen.
        environment.refreshing = &refreshing;
        auto content = std::make_unique<LibraryScreen> (model, recordingActions(), std::move (environment));
        // Taken before the move below: the window owns the screen from then on, and this pointer
        // dangles once the window is reset.
        screen = content.get();
        window = std::make_unique<MainWindow> (std::move (content), menus, commands, MainWindow::Callbacks{});
        window->requireContentSize (LibraryScreen::minimumWidth, LibraryScreen::minimumHeight);
        pumpFor (std::chrono::milliseconds (100));
    }

    ~ProgramWindow()
    {
        window.reset();
        // hubCommands is destroyed before commands, which would otherwise keep a pointer to a dead
        // target.
        commands.setFirstCommandTarget (nullptr);
        // Messages still queued run now, while the members they may refer to exist.
        pumpPending();
    }

    LibraryActions recordingActions() { return test::recordingActions (calls); }

    /** A few products of each type, two of them installed. */
    void useCatalogue()
    {
        model.products = std::vector<Product>{product ("kelphall", "Kelp Hall", "Instrument"),
                                              product ("glasswing-strings", "Glasswing Strings", "Instrument"),
                                              product ("tindle-swellforge", "Swellforge", "Effect"),
                                              product ("lanternverb", "Lanternverb", "Effect"),
                                              product ("hollow-echo", "Hollow Echo", "Effect"),
                                              product ("track-nest", "TrackNest", "Application"),
                                              product ("kiko-tuner", "Kiko Tuner", "Application")};
        model.installed = Versions{{"kelphall", "2.1"}, {"lanternverb", "1.6"}, {"kiko-tuner", "0.9"}};
    }

    /** Signed in with grants, a running transfer, a known Hub update and a message. */
    void signInWithGrants()
    {
        // Together with useCatalogue(), kelphall has an update (2.1 installed, 2.4 granted),
        // lanternverb is current at 1.6, and kiko-tuner is installed without a grant.
        model.session = account ({grant ("kelphall", "2.4", "universal"), grant ("glasswing-strings", "1.0", "arm64"),
                                  grant ("tindle-swellforge", "3.2", "x86_64"), grant ("lanternverb", "1.6", "universal"),
                                  grant ("track-nest", "5.0.2", "universal")});
        model.downloadStatus = Versions{{"tindle-swellforge", "4.1 MB of 18.6 MB"}};
        model.hubRelease = HubRelease{"1.3.0", *Url::parse ("https://downloads.tindlesounds.example/TindleSoundsHub-1.3.0.pkg")};
        model.message = "Saved Swellforge-3.2.pkg to Downloads.";
    }

    ModelFixture fixture;
    LibraryState& model = *fixture.model;
    // Must stay above theme, whose constructor takes it.
    BundleResources resources{TSH_BUILD_RESOURCES};
    HubTheme theme;
    Published<bool> refreshing{false};
    std::vector<std::string> calls;
    juce::ApplicationCommandManager commands;
    HubCommands hubCommands{[this] { calls.push_back ("quit"); }};
    HubMenus menus{commands};
    LibraryScreen* screen = nullptr;
    std::unique_ptr<MainWindow> window;
};
} // namespace tsh::test
