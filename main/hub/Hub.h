#pragma once

#include "FileChoosers.h"
#include "HubAlerts.h"
#include "HubMenus.h"
#include "MainWindow.h"
#include "RefreshActivity.h"
#include "delivery/SaveDestinationQueue.h"
#include "delivery/Transfer.h"
#include "library/LibraryState.h"
#include "platform/desktop/DesktopPreferences.h"
#include "platform/threads/BackgroundWork.h"
#include "platform/threads/Failure.h"
#include "platform/threads/MessageThread.h"
#include "platform/web/WebView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tsh
{
class AccountPanel;
class AccountSheet;
class DesktopAppearance;
class DesktopNotifications;
class LibraryScreen;
class BundleResources;
class FileSheet;
class SaveDestinationSheet;
class HttpClient;
class HubTheme;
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
    /** How long a site page (the shop's downloads list too) may take to load before the session reports a failure. */
    std::chrono::milliseconds pageTimeout{25'000};
    /** How long a download's server may keep it waiting, to connect or between bytes. */
    std::chrono::milliseconds downloadTimeout{60'000};
    /** The pauses before each new try of a download that broke off, before its row says it was interrupted. */
    std::vector<std::chrono::milliseconds> retryPauses{std::chrono::seconds (2), std::chrono::seconds (5),
                                                       std::chrono::seconds (15)};
    /** How long the catalogue's server may take to answer a refresh. */
    std::chrono::milliseconds catalogueTimeout{15'000};
    /** How long the release page may take to answer a check for a Hub update. */
    std::chrono::milliseconds releasePageTimeout{20'000};
    /** Where the scan looks for installed products: the system root, then the user's home. */
    std::vector<std::filesystem::path> installRoots = standardInstallRoots();
};

/**
    The application controller. It owns everything that lives for the whole run: the main window,
    the library model and the queue of save-destination requests, and it is the delegate of the
    application object.
*/
class Hub final : private NavigationDelegate, private TransferHost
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
    /** Brings the main window to the front with the focus, out of the taskbar too (minimised): a later launch asked. */
    void raiseWindow();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

    // The save-destination queue, used by downloads.
    void requestDestination (std::function<void()> request) override
    {
        assertMessageThread();
        saveRequests.requestDestination (std::move (request));
    }
    void destinationChosen() override
    {
        assertMessageThread();
        saveRequests.destinationChosen();
    }
    bool choosingDestination() const { return saveRequests.choosingDestination(); }

    /** Shows a failure of the site session where the user is looking. */
    void accountError (const std::string& message);

    /**
        The standard alert: a title, a text and one default button, as a sheet on the main window.
        It is modal to the window only: the menus stay usable while it is shown.
    */
    void notice (const std::string& title, const std::string& message);
    std::vector<WindowAlert*> alertsShown() const { return alerts.shown(); }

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
    /** True while a refresh the user asked for still has requests in flight. */
    const Published<bool>& refreshing() const { return refreshActivity.busy; }
    MainWindow* window() const { return mainWindow.get(); }
    /** The library screen the main window shows; none before launching. */
    LibraryScreen* screen() const { return libraryScreen; }
    juce::ApplicationCommandManager& commands() { return commandManager; }

    /** True from the start of a sign-out until the website data is cleared. */
    bool clearingAccount = false;

    /** Lets the user pick a local installer package ("pkg") and installs it. */
    void chooseInstaller();
    /** Lets the user pick one file with the extension; the action gets it, a cancel does nothing. */
    void choose (const std::string& extension, std::function<void (const std::filesystem::path&)> action);

    /** Checks a package's signature and the system's policy off the message thread, then opens it in the installer. */
    void install (const std::filesystem::path& package, std::optional<std::uint64_t> listed = std::nullopt);

    // The Hub's own update.

    /** Reads the release page and keeps a newer release in the model; report: tell the outcome in the message line. */
    void checkHubRelease (bool report);
    /** Checks when no release is known, else downloads and installs the known one. */
    void updateHub();

    // Downloads.

    /**
        Starts downloading a grant of the session; run: install or open the file when it is saved.
        folder: saved in it under the offered name, without a save sheet; a file there is skipped.
    */
    void fetch (const Grant&, bool run, std::optional<std::filesystem::path> folder = std::nullopt);

    /**
        "Update all": asks once for a folder, then fetches every update the rows offer into it, each
        as the row's "Update" does. Does nothing while the folder is asked for, or with nothing to update.
    */
    void updateAll();
    /** The themed folder sheet of "Update all" while one is shown. */
    FileSheet* folderSheet() const { return choosers ? choosers->folderSheet() : nullptr; }
    /** A transfer saved its file: a verified release is unpacked and proved; run: install the package, or reveal the file. */
    void completed (const std::filesystem::path& file, const std::optional<EffectDownload>&, bool run) override;
    /** A transfer failed: in the message line, and as a desktop notification when the main window is not the active one. */
    void transferFailed (const std::string& message) override;
    const TransferMap& runningTransfers() const { return transferMap; }
    /** The downloads that broke off and wait, with their hidden files, to be resumed. */
    const TransferMap& interruptedTransfers() const { return interruptedMap; }
    /** Continues the product's interrupted download from where it stopped. */
    void resumeTransfer (const std::string& product);
    /** Gives up the product's interrupted download; its hidden file goes. */
    void discardInterrupted (const std::string& product);
    /** Ends the product's transfer: running, waiting, or interrupted with its hidden file. */
    void cancelTransfer (const std::string& product);
    /** Ends every running and waiting transfer and gives up every interrupted one: no hidden file stays. */
    void cancelTransfers();
    /** The save sheet while one is shown. */
    SaveDestinationSheet* saveSheet() const { return choosers ? choosers->saveSheet() : nullptr; }

private:
    void windowClosed();
    /** Hand-offs to the installer go one at a time: each step calls its done() when it has told its end. */
    using HandOff = std::function<void (std::function<void()> done)>;
    void handOff (HandOff);
    void nextHandOff();
    void checkAndOpen (const std::filesystem::path& package, std::optional<std::uint64_t> entry, std::function<void()> done);
    void updatesInto (const std::vector<Grant>&, const std::filesystem::path& folder);
    /** A run of failed settings writes began (a failure) or ended (none): told in the message line. */
    void settingsWriteFailed (const std::optional<Failure>&);
    /**
        Tells in the message line how a download or an installation hand-off ended; on the desktop
        too, as a notification under the title, when the main window is not the active one.
    */
    void tellEnd (const char* title, const std::string& message);
    /**
        An installation that could not go on (refused, not opened, not verified): an alert on the
        window; on the desktop too, under the alert's title, when the main window is not the active one.
    */
    void tellFailure (const std::string& title, const std::string& message);
    /** Posts the notification when the main window is not the active one: the user is elsewhere. */
    void notifyIfAway (const std::string& title, const std::string& message);
    /** The desktop changed its colour scheme or reduced motion: the theme and the screen follow. */
    void appearanceChanged (const DesktopPreferences&);
    WebEngine& engine();
    /** Whether refreshLibrary loads the account library's page now, as it and restoreLibrary decide. */
    bool refreshLoadsAccount() const;

    // Navigation delegate.
    void decidePolicy (WebView&, const NavigationAction&, Decide) override;
    void decidePolicy (WebView&, const NavigationResponse&, Decide) override;
    void didFailProvisionalNavigation (WebView&, const NavigationError&) override;
    void didFailNavigation (WebView&, const NavigationError&) override;
    void webContentProcessDidTerminate (WebView&) override;
    void didFinishNavigation (WebView&) override;

    // Transfer host.
    TransferMap& transfers() override { return transferMap; }
    const std::map<std::string, std::string>& downloadStatus() const override { return library.downloadStatus.get(); }
    void setDownloadStatus (const std::string& product, std::optional<std::string> status) override;
    void showMessage (const std::string& message) override { library.message = message; }
    std::unique_ptr<SaveSheet> showSaveSheet (const std::string& proposedName,
                                              std::function<void (std::optional<std::filesystem::path>)> closed) override;
    std::unique_ptr<FileDownload> download (const Url&, DownloadDelegate&, std::optional<KeptPartial>) override;
    const std::vector<std::chrono::milliseconds>& retryPauses() const override { return environment.retryPauses; }
    void after (std::chrono::milliseconds, std::function<void()>) override;
    void keepInterrupted (std::shared_ptr<Transfer>) override;
    void transferProgressed (const Transfer&, std::int64_t bytes, std::optional<std::int64_t> size) override;
    void transferEnded (const Transfer&, const std::string& message, bool kept) override;
    /** Starts the waiting transfers that have a place now, oldest first. */
    void startWaitingTransfers();
    void publishDownloads();
    /** The download list's entry of the product's current transfer. */
    std::optional<std::uint64_t> listed (const std::string& product) const;
    void listedEnded (std::optional<std::uint64_t>, DownloadState, const std::string& message = {});

    void readLibrary (WebView&);
    void loadShopDownloads (const AccountLibrary&, WebView&);
    void sendLogoutRequest (const Url& link, const std::vector<WebCookie>&);

    HubEnvironment environment;
    LibraryState library;
    SaveDestinationQueue saveRequests;
    juce::ApplicationCommandManager commandManager;
    HubCommands hubCommands;
    std::unique_ptr<HubMenus> menus;
    // The theme outlives every window, alert and chooser drawn with it.
    std::unique_ptr<HubTheme> theme;
    std::unique_ptr<MainWindow> mainWindow;
    LibraryScreen* libraryScreen = nullptr; // the main window's content
    /** Follows the desktop's appearance for the whole run; it outlives the windows it changes. */
    std::unique_ptr<DesktopAppearance> appearance;
    Observation appearanceObservation;
    /** Tells the ends the user may not be watching; activating one raises the main window. */
    std::unique_ptr<DesktopNotifications> notifications;
    HubAlerts alerts;
    RefreshActivity refreshActivity;
    Observation refreshAnswers;
    Observation settingsFailure;
    std::string shownSettingsFailure; // the message line's text that told it, while writes fail
    TransferMap transferMap;
    TransferMap interruptedMap;
    DownloadList downloadList;
    std::map<std::string, std::uint64_t> listedTransfers; // product → its entry in the download list
    bool cancellingAll = false;
    /** The save and package choosers over the main window; made with it, gone before it. */
    std::unique_ptr<FileChoosers> choosers;
    std::unique_ptr<HttpTask> releaseCheck;
    std::deque<HandOff> handOffs;
    bool handingOff = false;
    bool choosingUpdateFolder = false;

    std::unique_ptr<WebEngine> ownEngine;
    std::unique_ptr<WebView> web;
    std::unique_ptr<AccountSheet> sheet;
    AccountPanel* account = nullptr;
    long accountSerial = 0; // a serial, not a lifetime: tells a shown panel from a later one at the same address
    std::map<long, std::unique_ptr<HttpTask>> logoutRequests;
    long nextLogoutRequest = 1;
    /** Answers from the web engine's shared store, which outlives the controller in tests, go through this. */
    LifetimeGuard lifetime;
    /** Installer checks and unpacking; last, so that it waits for its workers before anything else goes. */
    BackgroundWork background;
};
} // namespace tsh
