#include "Hub.h"
#include "platform/MessageThread.h"
#include "site/AccountForm.h"
#include "site/SessionFlags.h"
#include "platform/DesktopPreferences.h"
#include "account/AccountPanel.h"
#include "account/AccountSheet.h"
#include "ui/LibraryScreen.h"
#include "ui/SaveDestinationSheet.h"

namespace tsh
{
namespace
{
    LibraryEnvironment libraryEnvironment (const HubEnvironment& hub)
    {
        LibraryEnvironment library { hub.defaults, hub.resources, hub.http, hub.catalogueUrl };
        library.installRoots = hub.installRoots;
        return library;
    }
} // namespace

Hub::Hub (HubEnvironment env)
    : environment (std::move (env)),
      library (libraryEnvironment (environment)),
      hubCommands ([this] { environment.terminate(); })
{
}

Hub::~Hub()
{
    *alive = false;
    // Views first: answers for them are dropped from here on.
    if (web)
        web->setNavigationDelegate (nullptr);
    web.reset();
    sheet.reset();
    account = nullptr;
    logoutRequests.clear();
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

    // The web view, never shown; its helper starts now so that the first sign-in does not wait.
    web = newWeb();
    engine().prepare();

    LibraryActions actions;
    actions.login = [this] (bool createAccount) { signIn (createAccount); };
    actions.logout = [this] { signOut(); };
    actions.refresh = [this] { refreshLibrary(); };
    actions.uninstall = [this] (const Product& product)
    {
        library.uninstall (product, [this] (const std::string& title, const std::string& text) { notice (title, text); });
    };
    actions.installer = [this] { chooseInstaller(); };
    actions.fetch = [this] (const Grant& grant, bool run) { fetch (grant, run); };
    actions.updateHub = [this] { updateHub(); };

    const auto desktop = readDesktopPreferences();
    ScreenEnvironment screen { desktop.darkScheme, desktop.reduceMotion };
    mainWindow = std::make_unique<MainWindow> (std::make_unique<LibraryScreen> (library, std::move (actions), std::move (screen)),
                                               *menus, commandManager,
                                               MainWindow::Callbacks { [this] { windowClosed(); },
                                                                       [this] { applicationDidBecomeActive(); } });
    mainWindow->requireContentSize (LibraryScreen::minimumWidth, LibraryScreen::minimumHeight);

    checkHubRelease (false);
    library.refreshCatalogue();
    library.scan();

    switch (savedSessionStart (environment.defaults))
    {
        case SavedSessionStart::clearInterruptedSignOut: clearAccountStore(); break;
        case SavedSessionStart::restoreLibrary: restoreLibrary(); break;
        case SavedSessionStart::staySignedOut: break;
    }
}

void Hub::applicationDidBecomeActive()
{
    assertMessageThread();
    library.scan();
}

void Hub::chooseInstaller()
{
    assertMessageThread();
    choose ("pkg", [this] (const std::filesystem::path& package) { install (package); });
}

void Hub::choose (const std::string& extension, std::function<void (const std::filesystem::path&)> action)
{
    assertMessageThread();
    packageChooser = std::make_unique<juce::FileChooser> ("Install package", juce::File(), juce::String ("*." + extension));
    packageChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                 [action = std::move (action)] (const juce::FileChooser& chooser)
                                 {
                                     // Cancelling gives no file and does nothing.
                                     if (auto chosen = chooser.getResult(); chosen.existsAsFile())
                                         action (std::filesystem::path (chosen.getFullPathName().toStdString()));
                                 });
}

void Hub::windowClosed()
{
    if (applicationShouldTerminateAfterLastWindowClosed())
        environment.terminate();
}

void Hub::accountError (const std::string& message)
{
    assertMessageThread();
    if (account != nullptr)
        account->update (AccountMode::error, message);
    else
        library.message = message;
}

void Hub::notice (const std::string& title, const std::string& message)
{
    assertMessageThread();
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::NoIcon)
                       .withTitle (title)
                       .withMessage (message)
                       .withButton ("OK")
                       .withAssociatedComponent (mainWindow.get());
    juce::AlertWindow::showAsync (options, nullptr);
}
} // namespace tsh
