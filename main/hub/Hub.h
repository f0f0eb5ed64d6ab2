#pragma once

#include "HubMenus.h"
#include "MainWindow.h"
#include "SaveDestinationQueue.h"
#include "../library/LibraryState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace tsh
{
class BundleResources;
class HttpClient;
class UserDefaults;

/** The platform services the controller uses; the program passes the real ones. */
struct HubEnvironment
{
    UserDefaults& defaults;
    const BundleResources& resources;
    HttpClient& http;
    /** Ends the program (the application object's quit). */
    std::function<void()> terminate;
    /** Where the remote catalogue is fetched; the site's address unless a test says otherwise. */
    std::string catalogueUrl = LibraryState::catalogueURL();
};

/**
    The application controller. It owns everything that lives for the whole run: the main window,
    the library model and the queue of save-destination requests, and it is the delegate of the
    application object.
*/
class Hub
{
public:
    explicit Hub (HubEnvironment);
    ~Hub();

    Hub (const Hub&) = delete;
    Hub& operator= (const Hub&) = delete;

    // Application-delegate callbacks.
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

    // The save-destination queue, used by downloads.
    void requestDestination (std::function<void()> request) { saveRequests.requestDestination (std::move (request)); }
    void destinationChosen() { saveRequests.destinationChosen(); }
    bool choosingDestination() const { return saveRequests.choosingDestination(); }

    /** Shows a failure of the site session where the user is looking. */
    void accountError (const std::string& message);

    /** The standard alert: a title, a text and one default button, attached to the main window. */
    void notice (const std::string& title, const std::string& message);

    LibraryState& model() { return library; }
    MainWindow* window() const { return mainWindow.get(); }
    juce::ApplicationCommandManager& commands() { return commandManager; }

    /** True from the start of a sign-out until the website data is cleared. */
    bool clearingAccount = false;

    /** Lets the user pick a local installer package ("pkg"). */
    void chooseInstaller();

private:
    void windowClosed();

    HubEnvironment environment;
    LibraryState library;
    SaveDestinationQueue saveRequests;
    juce::ApplicationCommandManager commandManager;
    HubCommands hubCommands;
    std::unique_ptr<HubMenus> menus;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<juce::FileChooser> packageChooser;
};
} // namespace tsh
