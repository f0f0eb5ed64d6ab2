#pragma once

#include "HubMenus.h"
#include "MainWindow.h"
#include "delivery/SaveDestinationQueue.h"
#include "library/LibraryState.h"
#include "platform/MessageThread.h"
#include "platform/WebView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tsh
{
class AccountPanel;
class AccountSheet;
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
    /** The web views' engine; without one the controller starts the helper beside the program. */
    WebEngine* web = nullptr;
    /** How long a site page may take to load before the session reports a failure. */
    std::chrono::milliseconds pageTimeout { 25'000 };
    /** Where the scan looks for installed products: the system root, then the user's home. */
    std::vector<std::filesystem::path> installRoots = standardInstallRoots();
};

/**
    The application controller. It owns everything that lives for the whole run: the main window,
    the library model and the queue of save-destination requests, and it is the delegate of the
    application object.
*/
class Hub final : private NavigationDelegate
{
public:
    explicit Hub (HubEnvironment);
    ~Hub();

    Hub (const Hub&) = delete;
    Hub& operator= (const Hub&) = delete;

    // Every public function is an entry point on the message thread only (checked in debug builds).

    // Application-delegate callbacks.
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

    // The save-destination queue, used by downloads.
    void requestDestination (std::function<void()> request)
    {
        assertMessageThread();
        saveRequests.requestDestination (std::move (request));
    }
    void destinationChosen()
    {
        assertMessageThread();
        saveRequests.destinationChosen();
    }
    bool choosingDestination() const { return saveRequests.choosingDestination(); }

    /** Shows a failure of the site session where the user is looking. */
    void accountError (const std::string& message);

    /** The standard alert: a title, a text and one default button, attached to the main window. */
    void notice (const std::string& title, const std::string& message);

    // The web session with the maker's site.
    std::unique_ptr<WebView> newWeb();
    void signOut();
    void clearAccountStore();

    // The account sheet.
    void signIn (bool createAccount);
    void loadAccount();
    void submitAccount();
    void closeAccount();
    void accountForm (bool submitting);

    // The account library.
    void restoreLibrary();
    void refreshLibrary();

    WebView* webView() const { return web.get(); }
    AccountPanel* accountPanel() const { return account; }
    AccountSheet* accountSheet() const { return sheet.get(); }

    LibraryState& model() { return library; }
    MainWindow* window() const { return mainWindow.get(); }
    juce::ApplicationCommandManager& commands() { return commandManager; }

    /** True from the start of a sign-out until the website data is cleared. */
    bool clearingAccount = false;

    /** Lets the user pick a local installer package ("pkg"). */
    void chooseInstaller();

private:
    void windowClosed();
    WebEngine& engine();

    // Navigation delegate.
    void decidePolicy (WebView&, const NavigationAction&, Decide) override;
    void decidePolicy (WebView&, const NavigationResponse&, Decide) override;
    void didFailProvisionalNavigation (WebView&, const NavigationError&) override;
    void didFailNavigation (WebView&, const NavigationError&) override;
    void webContentProcessDidTerminate (WebView&) override;
    void didFinishNavigation (WebView&) override;

    void readLibrary (WebView&);
    void loadShopDownloads (const AccountLibrary&, WebView&);
    void sendLogoutRequest (const Url& link, const std::vector<WebCookie>&);

    HubEnvironment environment;
    LibraryState library;
    SaveDestinationQueue saveRequests;
    juce::ApplicationCommandManager commandManager;
    HubCommands hubCommands;
    std::unique_ptr<HubMenus> menus;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<juce::FileChooser> packageChooser;

    std::unique_ptr<WebEngine> ownEngine;
    std::unique_ptr<WebView> web;
    std::unique_ptr<AccountSheet> sheet;
    AccountPanel* account = nullptr;
    long accountSerial = 0; // tells a shown panel from a later one at the same address
    std::map<long, std::unique_ptr<HttpTask>> logoutRequests;
    long nextLogoutRequest = 1;
    /** Answers from the shared website data store check this before touching the controller. */
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace tsh
