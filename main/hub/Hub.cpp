#include "Hub.h"
#include "DesktopScale.h"
#include "account/AccountPanel.h"
#include "account/AccountSheet.h"
#include "platform/desktop/DesktopAppearance.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/desktop/Workspace.h"
#include "platform/threads/MessageThread.h"
#include "site/AccountForm.h"
#include "site/SessionFlags.h"
#include "ui/library/LibraryScreen.h"
#include "ui/look/HubTheme.h"
#include "ui/sheets/SaveDestinationSheet.h"

namespace tsh
{
namespace
{
    LibraryEnvironment libraryEnvironment (const HubEnvironment& hub)
    {
        LibraryEnvironment library{hub.defaults, hub.resources, hub.http, hub.catalogueUrl};
        library.installRoots = hub.installRoots;
        library.catalogueTimeout = hub.catalogueTimeout;
        return library;
    }
} // namespace

Hub::Hub (HubEnvironment env)
    : environment (std::move (env))
    , library (libraryEnvironment (environment))
    , hubCommands ([this] { environment.terminate(); })
    , refreshActivity ([this] { return library.fetchingCatalogue(); }, environment.pageTimeout + std::chrono::seconds (5))
{
    // A settings write that fails is told once in the message line; the program goes on with the
    // settings in memory. The store tells only the first failure of a run; the model's own first
    // writes (the mascot's settings) may already have failed.
    settingsFailure = environment.defaults.observeWriteFailure ([this] (const auto& failure) { settingsWriteFailed (failure); });
    if (environment.defaults.writeFailure())
        settingsWriteFailed (environment.defaults.writeFailure());
}

void Hub::settingsWriteFailed (const std::optional<Failure>& failure)
{
    assertMessageThread();
    if (failure)
        library.message = SettingsMessages::notSaved (*failure);
    else if (! shownSettingsFailure.empty() && library.message.get() == shownSettingsFailure)
        library.message = ""; // written after all: the text is no longer true
    shownSettingsFailure = failure ? library.message.get() : std::string();
}

Hub::~Hub()
{
    // Views first: answers for them are dropped from here on.
    notifications.reset();
    if (web)
        web->setNavigationDelegate (nullptr);
    web.reset();
    sheet.reset();
    account = nullptr;
    logoutRequests.clear();
    alerts.closeAll();
    choosers.reset();
    appearanceObservation.reset();
    libraryScreen = nullptr;
    mainWindow.reset();
    commandManager.setFirstCommandTarget (nullptr);
}

void Hub::applicationDidFinishLaunching()
{
    assertMessageThread();
    // The application menu and the Edit menu; their items are commands routed by hubCommands.
    commandManager.registerAllCommandsForTarget (&hubCommands);
    commandManager.setFirstCommandTarget (&hubCommands);
    menus = std::make_unique<HubMenus> (commandManager);

    // GSettings is read as before the window shows; the portal is asked on the follower's thread.
    appearance = std::make_unique<DesktopAppearance>();
    const auto desktop = appearance->preferences.get();
    theme = std::make_unique<HubTheme> (desktop.darkScheme, environment.resources);
    if (const auto& failure = theme->typefaceFailure())
        juce::Logger::writeToLog (juce::String::fromUTF8 (failure->reason.c_str()) + " The system's fonts are used instead.");

    // The web view, never shown; its helper starts with its first load.
    web = newWeb();

    LibraryActions actions;
    actions.login = [this] (bool createAccount) { signIn (createAccount); };
    actions.logout = [this] { signOut(); };
    actions.refresh = [this]
    {
        const auto loadsAccount = refreshLoadsAccount();
        refreshLibrary();
        refreshActivity.begin (loadsAccount);
    };
    actions.uninstall = [this] (const Product& product)
    { library.uninstall (product, [this] (const std::string& title, const std::string& text) { notice (title, text); }); };
    actions.installer = [this] { chooseInstaller(); };
    actions.undoUninstall = [this] { library.undoUninstall(); };
    actions.updateAll = [this] { updateAll(); };
    actions.fetch = [this] (const Grant& grant, bool run) { fetch (grant, run); };
    actions.resume = [this] (const std::string& product) { resumeTransfer (product); };
    actions.cancelDownload = [this] (const std::string& product) { cancelTransfer (product); };
    actions.cancelAllDownloads = [this] { cancelTransfers(); };
    actions.revealDownload = [this] (const std::filesystem::path& file)
    {
        background.run (
            [file]() -> std::function<void()>
            {
                revealInFileManager (file);
                return [] {};
            });
    };
    actions.updateHub = [this] { updateHub(); };
    actions.laughBuddy = [this] { library.buddy().play (BuddyAction::laugh); };

    // A session read, or a failure of the session, answers the account part of a refresh.
    refreshAnswers = library.session.observe ([this] (const auto&) { refreshActivity.accountAnswered(); });

    ScreenEnvironment screen{desktop.darkScheme, desktop.reduceMotion};
    screen.refreshing = &refreshActivity.busy;
    auto content = std::make_unique<LibraryScreen> (library, std::move (actions), std::move (screen));
    libraryScreen = content.get();
    // At the scale the desktop asks for, before the window measures itself against the screens.
    applyDesktopScale (readDesktopScaleSources(), LibraryScreen::minimumWidth, LibraryScreen::minimumHeight);
    MainWindow::Placement placement{environment.defaults.stringFor (windowBoundsKey), LibraryScreen::minimumWidth,
                                    LibraryScreen::minimumHeight,
                                    [this] (const std::string& bounds) { environment.defaults.set (windowBoundsKey, bounds); }};
    mainWindow = std::make_unique<MainWindow> (
        std::move (content), *menus, commandManager,
        MainWindow::Callbacks{[this] { windowClosed(); }, [this] { applicationDidBecomeActive(); }}, std::move (placement));
    mainWindow->requireContentSize (LibraryScreen::minimumWidth, LibraryScreen::minimumHeight);
    appearanceObservation = appearance->preferences.observe ([this] (const DesktopPreferences& now) { appearanceChanged (now); });
    choosers = std::make_unique<FileChoosers> (*mainWindow, environment.defaults);
    notifications = std::make_unique<DesktopNotifications> ([this] { raiseWindow(); });

    checkHubRelease (false);
    library.refreshCatalogue();
    library.scan();

    switch (savedSessionStart (environment.defaults))
    {
        case SavedSessionStart::clearInterruptedSignOut:
            clearAccountStore();
            break;
        case SavedSessionStart::restoreLibrary:
            restoreLibrary();
            break;
        case SavedSessionStart::staySignedOut:
            break;
    }

    // Signed out, the web helper is not started: the first action that needs the site starts it
    // (its view's first load), so an idle signed-out program holds none of WebKit's memory.
}

void Hub::applicationDidBecomeActive()
{
    // Products may have been installed or removed while another program was in front.
    assertMessageThread();
    library.scan();
}

void Hub::raiseWindow()
{
    assertMessageThread();
    if (mainWindow == nullptr)
        return;
    if (mainWindow->isMinimised())
        mainWindow->setMinimised (false);
    // Through the peer: a request to the window manager to activate the window (_NET_ACTIVE_WINDOW).
    mainWindow->toFront (true);
}

void Hub::tellEnd (const char* title, const std::string& message)
{
    assertMessageThread();
    library.message = message;
    notifyIfAway (title, message);
}

void Hub::tellFailure (const std::string& title, const std::string& message)
{
    assertMessageThread();
    // Before the alert, which may take the focus from the main window.
    notifyIfAway (title, message);
    notice (title, message);
}

void Hub::notifyIfAway (const std::string& title, const std::string& message)
{
    // Read now: a user looking at the window reads the message and needs no notification.
    if (notifications != nullptr && mainWindow != nullptr && ! mainWindow->isActiveWindow())
        notifications->post (title, message);
}

bool Hub::refreshLoadsAccount() const
{
    return (library.session.get() || environment.defaults.boolFor (SessionFlags::rememberAccount)) && ! clearingAccount &&
           account == nullptr;
}

void Hub::chooseInstaller()
{
    assertMessageThread();
    choose ("pkg", [this] (const std::filesystem::path& package) { install (package); });
}

void Hub::choose (const std::string& extension, std::function<void (const std::filesystem::path&)> action)
{
    assertMessageThread();
    // Opened on a later turn: chosen from the "Local files" menu, the chooser would otherwise
    // appear before the window has repainted where the menu was.
    lifetime.post (
        [this, extension, action = std::move (action)]() mutable
        {
            if (choosers != nullptr)
                choosers->choosePackage (extension, std::move (action));
        });
}

void Hub::appearanceChanged (const DesktopPreferences& now)
{
    assertMessageThread();
    // The look first: the screen's controls draw from it as they are shown again.
    theme->setScheme (now.darkScheme);
    if (libraryScreen != nullptr)
        libraryScreen->changeAppearance (now.darkScheme, now.reduceMotion);
}

void Hub::windowClosed()
{
    if (applicationShouldTerminateAfterLastWindowClosed())
        environment.terminate();
}

void Hub::accountError (const std::string& message)
{
    assertMessageThread();
    // While a panel is shown the failure appears there, otherwise in the library's message line.
    if (account != nullptr)
        account->update (AccountMode::error, message);
    else
        library.message = message;
    // A failure sets no session, so the session observer would not end the account part of the
    // refresh.
    refreshActivity.accountAnswered();
}

void Hub::notice (const std::string& title, const std::string& message)
{
    assertMessageThread();
    // Without a window there is nothing to attach the alert to, and the notice is dropped. The
    // theme is made before the window, so a window also means that a palette is there.
    if (mainWindow == nullptr)
        return;
    alerts.show (title, message, *mainWindow, theme->palette());
}
} // namespace tsh
