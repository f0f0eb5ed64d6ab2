#include "Hub.h"
#include "AccountForm.h"
#include "SessionFlags.h"
#include "../platform/DesktopPreferences.h"
#include "ShopDownloads.h"
#include "../delivery/EffectDownload.h"
#include "SiteAddresses.h"
#include "SiteContract.h"
#include "WebSessionRules.h"
#include "../account/AccountPanel.h"
#include "../account/AccountSheet.h"
#include "../platform/UserDefaults.h"
#include "../ui/LibraryScreen.h"

namespace tsh
{
Hub::Hub (HubEnvironment env)
    : environment (std::move (env)),
      library (LibraryEnvironment { environment.defaults, environment.resources, environment.http, environment.catalogueUrl }),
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

    const auto desktop = readDesktopPreferences();
    ScreenEnvironment screen { environment.defaults, desktop.darkScheme, desktop.reduceMotion };
    mainWindow = std::make_unique<MainWindow> (std::make_unique<LibraryScreen> (library, std::move (actions), std::move (screen)),
                                               *menus, commandManager,
                                               MainWindow::Callbacks { [this] { windowClosed(); },
                                                                       [this] { applicationDidBecomeActive(); } });
    mainWindow->requireContentSize (LibraryScreen::minimumWidth, LibraryScreen::minimumHeight);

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
    library.scan();
}

void Hub::chooseInstaller()
{
    packageChooser = std::make_unique<juce::FileChooser> ("Install package", juce::File(), "*.pkg");
    packageChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                 [] (const juce::FileChooser&)
                                 {
                                     // Checking and handing the chosen package to the installer is not
                                     // built yet: the choice is dropped, and nothing claims it was installed.
                                 });
}

void Hub::windowClosed()
{
    if (applicationShouldTerminateAfterLastWindowClosed())
        environment.terminate();
}

void Hub::accountError (const std::string& message)
{
    if (account != nullptr)
        account->update (AccountMode::error, message);
    else
        library.message = message;
}

void Hub::notice (const std::string& title, const std::string& message)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::NoIcon)
                       .withTitle (title)
                       .withMessage (message)
                       .withButton ("OK")
                       .withAssociatedComponent (mainWindow.get());
    juce::AlertWindow::showAsync (options, nullptr);
}
} // namespace tsh

// The web session ----------------------------------------------------------------------------

namespace tsh
{
WebEngine& Hub::engine()
{
    if (environment.web != nullptr)
        return *environment.web;
    if (ownEngine == nullptr)
        ownEngine = makeHelperWebEngine (helperBesideExecutable(), standardWebDataFolder());
    return *ownEngine;
}

std::unique_ptr<WebView> Hub::newWeb()
{
    auto view = engine().makeView();
    view->setNavigationDelegate (this);
    return view;
}

void Hub::decidePolicy (WebView& view, const NavigationAction& action, Decide decide)
{
    auto decision = navigationActionPolicy (action, sheet != nullptr);
    decide (decision.policy);
    if (decision.loadInSameView && action.url)
        view.load ({ *action.url, CachePolicy::protocolDefault, std::chrono::seconds (60) });
}

void Hub::decidePolicy (WebView& view, const NavigationResponse& response, Decide decide)
{
    auto decision = navigationResponsePolicy (response, &view == web.get(), account != nullptr && account->registration());
    decide (decision.policy);
    switch (decision.outcome)
    {
        case ResponseOutcome::none:
            break;
        case ResponseOutcome::sessionEnded:
            library.session = std::nullopt;
            environment.defaults.remove (SessionFlags::rememberAccount);
            accountError (decision.message);
            break;
        case ResponseOutcome::registrationFallback:
            account->update (AccountMode::empty, decision.message);
            web->load ({ customerAreaAddress(), CachePolicy::protocolDefault, std::chrono::seconds (60) });
            break;
        case ResponseOutcome::httpError:
            accountError (decision.message);
            break;
    }
}

void Hub::didFailProvisionalNavigation (WebView&, const NavigationError& error)
{
    if (auto message = navigationFailureMessage (error, true))
        accountError (*message);
}

void Hub::didFailNavigation (WebView&, const NavigationError& error)
{
    if (auto message = navigationFailureMessage (error, false))
        accountError (*message);
}

void Hub::webContentProcessDidTerminate (WebView&)
{
    accountError (SessionMessages::interrupted);
}

void Hub::didFinishNavigation (WebView& view)
{
    if (isAccountLibraryPage (view.url()))
        readLibrary (view);
    else if (account != nullptr)
        accountForm (false);
}

void Hub::signOut()
{
    if (clearingAccount)
        return;
    environment.defaults.set (SessionFlags::logoutPending, true);
    environment.defaults.remove (SessionFlags::rememberAccount);
    clearingAccount = true;

    closeAccount();

    web->stopLoading();
    web->setNavigationDelegate (nullptr);

    const auto& session = library.session.get();
    if (! session || ! usableLogoutLink (session->logout))
    {
        clearAccountStore();
    }
    else
    {
        engine().dataStore().allCookies ([this, flag = std::weak_ptr<bool> (alive), link = session->logout] (auto cookies)
                                         {
                                             if (flag.expired())
                                                 return;
                                             // A store that cannot list its cookies still gets cleared.
                                             if (cookies)
                                                 sendLogoutRequest (link, *cookies);
                                             clearAccountStore();
                                         });
    }

    web = newWeb();
    library.session = std::nullopt;
    library.message = SessionMessages::signedOut;
    // Downloads in progress are cancelled here once downloads exist.
}

void Hub::sendLogoutRequest (const Url& link, const std::vector<WebCookie>& cookies)
{
    HttpRequest request;
    request.url = link.text();
    request.timeout = std::chrono::seconds (60);
    request.followRedirects = false;
    request.headers = cookieHeaderFields (cookiesForLink (cookies, link));
    request.maximumBodySize = 1 << 20;

    // The answer is not read; the task is only kept until it ends so that it is not cut short.
    auto id = nextLogoutRequest++;
    logoutRequests[id] = environment.http.send (std::move (request), [this, id] (HttpResponse) { logoutRequests.erase (id); });
}

void Hub::clearAccountStore()
{
    clearingAccount = true;
    engine().dataStore().removeAllData ([this, flag = std::weak_ptr<bool> (alive)] (bool removed)
                                        {
                                            if (flag.expired())
                                                return;
                                            // Unconfirmed, the flag stays and the next launch clears again.
                                            if (removed)
                                                environment.defaults.remove (SessionFlags::logoutPending);
                                            clearingAccount = false;
                                        });
}

// The account sheet ---------------------------------------------------------------------------

void Hub::signIn (bool createAccount)
{
    if (sheet != nullptr || clearingAccount || mainWindow == nullptr)
        return;

    auto panel = std::make_unique<AccountPanel> (createAccount);
    auto* panelPointer = panel.get();
    sheet = std::make_unique<AccountSheet> (std::move (panel), *mainWindow);
    account = panelPointer;
    ++accountSerial;

    account->onSubmit = [this] { submitAccount(); };
    account->onRetry = [this] { loadAccount(); };
    account->onClose = [this] { closeAccount(); };

    sheet->begin();
    loadAccount();
}

void Hub::loadAccount()
{
    if (account == nullptr)
        return;
    account->update (AccountMode::empty, SessionMessages::connecting);
    auto address = account->registration() ? registrationAddress() : signInAddress();
    web->load ({ address, CachePolicy::reloadIgnoringLocalCache, environment.pageTimeout });
}

void Hub::submitAccount()
{
    if (account == nullptr || ! account->submit.isEnabled())
        return;
    auto check = checkSubmission (account->mode(), account->registration(), account->emailText(),
                                  account->passwordText(), account->codeText());
    if (check == SubmitCheck::incomplete)
        account->setStatus (AccountMessages::incomplete);
    else
        accountForm (true);
}

void Hub::closeAccount()
{
    if (sheet == nullptr)
        return;

    account->emptySecrets();
    account = nullptr;
    web->stopLoading();

    // The sheet may be closing from one of its own buttons: it leaves the window now and is
    // deleted on a later turn, after that button's click has returned.
    sheet->end();
    sheet->setVisible (false);
    juce::MessageManager::callAsync ([closed = std::shared_ptr<AccountSheet> (std::move (sheet))] {});

    if (! library.session.get())
    {
        web->setNavigationDelegate (nullptr);
        web = newWeb();
    }
}

void Hub::accountForm (bool submitting)
{
    if (account == nullptr)
        return;

    auto* panel = account;
    const auto serial = accountSerial;
    const auto mode = panel->mode();
    const auto status = panel->status();
    auto arguments = accountFormArguments (panel->registration(), submitting, mode, panel->emailText(),
                                           panel->passwordText(), panel->codeText());
    if (submitting)
        panel->update (AccountMode::waiting, AccountMessages::verifying);

    const auto address = web->url();
    web->callAsyncJavaScript (accountFormScript(), arguments, [this, panel, serial, mode, status, address] (ScriptResult result)
                              {
                                  if (account != panel || accountSerial != serial)
                                      return; // the panel closed or another one is shown
                                  if (web->url() != address)
                                      return; // a newer page is loading and will be examined when it finishes
                                  auto outcome = accountFormOutcome (result, mode, status);
                                  if (outcome.emptySecrets)
                                      panel->emptySecrets();
                                  if (! outcome.keepsPanel)
                                      panel->update (outcome.mode, outcome.status);
                              });
}

// The account library -------------------------------------------------------------------------

void Hub::restoreLibrary()
{
    if (clearingAccount || account != nullptr)
        return;
    web->load ({ endpoint (site::action::library), CachePolicy::reloadIgnoringLocalCache, environment.pageTimeout });
}

void Hub::refreshLibrary()
{
    library.refreshCatalogue();
    library.scan();
    if (library.session.get() || environment.defaults.boolFor (SessionFlags::rememberAccount))
        restoreLibrary();
}

void Hub::readLibrary (WebView& view)
{
    view.evaluateJavaScript ("document.body.innerText", [this, viewPointer = &view] (ScriptResult result)
                             {
                                 if (viewPointer != web.get())
                                     return;
                                 auto text = result.text();
                                 auto read = text ? parseAccountLibrary (*text) : std::nullopt;
                                 if (! read)
                                 {
                                     accountError (SessionMessages::serviceUnavailable);
                                     return;
                                 }
                                 environment.defaults.set (SessionFlags::rememberAccount, true);
                                 library.session = *read;
                                 library.message = SessionMessages::accountVerified;
                                 closeAccount();
                                 loadShopDownloads (*read, *web);
                             });
}

void Hub::loadShopDownloads (const AccountLibrary& read, WebView& view)
{
    view.callAsyncJavaScript (shopDownloadsScript(), nlohmann::json::object(), [this, read, viewPointer = &view] (ScriptResult result)
                              {
                                  if (viewPointer != web.get())
                                      return;
                                  if (! sameSession (library.session.get(), read))
                                      return; // signed out, or another account signed in meanwhile
                                  auto links = shopDownloadLinks (result);
                                  if (! links)
                                  {
                                      library.message = SessionMessages::shopDownloadsFailed;
                                      return;
                                  }
                                  library.session = mergeShopDownloads (read, *links, std::span<const EffectDownload> (EffectDownload::catalogue()));
                              });
}
} // namespace tsh
