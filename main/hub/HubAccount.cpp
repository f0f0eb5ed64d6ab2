// The account sheet and the account library: signing in, registering, restoring and refreshing.
#include "Hub.h"
#include "account/AccountPanel.h"
#include "account/AccountSheet.h"
#include "delivery/EffectDownload.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/threads/MessageThread.h"
#include "site/AccountForm.h"
#include "site/SessionFlags.h"
#include "site/ShopDownloads.h"
#include "site/SiteAddresses.h"
#include "site/SiteContract.h"
#include "site/WebSessionRules.h"

namespace tsh
{
// Does nothing while a sheet is already open, during a sign-out's clearing or without a window.
// The sheet owns the panel; account merely points into it and is valid until closeAccount.
void Hub::signIn (bool createAccount)
{
    assertMessageThread();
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
    assertMessageThread();
    if (account == nullptr)
        return;
    account->update (AccountMode::empty, SessionMessages::connecting);
    auto address = account->registration() ? registrationAddress() : signInAddress();
    web->load ({address, CachePolicy::reloadIgnoringLocalCache, environment.pageTimeout});
}

void Hub::submitAccount()
{
    assertMessageThread();
    if (account == nullptr || ! account->submit.isEnabled())
        return;
    auto check = checkSubmission (account->mode(), account->registration(), account->emailText(), account->passwordText(),
                                  account->codeText());
    if (check == SubmitCheck::incomplete)
        account->setStatus (AccountMessages::incomplete);
    else
        accountForm (true);
}

void Hub::closeAccount()
{
    assertMessageThread();
    if (sheet == nullptr)
        return;

    account->emptySecrets();
    account = nullptr;
    web->stopLoading();

    // The sheet may be closing from one of its own buttons: it leaves the window now and is
    // deleted on a later turn, after that button's click has returned.
    sheet->end();
    sheet->setVisible (false);
    deleteOnLaterTurn (std::move (sheet));

    if (! library.session.get())
    {
        web->setNavigationDelegate (nullptr);
        web = newWeb();
    }
}

void Hub::accountForm (bool submitting)
{
    assertMessageThread();
    if (account == nullptr)
        return;

    auto* panel = account;
    const auto serial = accountSerial;
    const auto mode = panel->mode();
    const auto status = panel->status();
    auto arguments = accountFormArguments (panel->registration(), submitting, mode, panel->emailText(), panel->passwordText(),
                                           panel->codeText());
    if (submitting)
        panel->update (AccountMode::waiting, AccountMessages::verifying);

    const auto address = web->url();
    web->callAsyncJavaScript (accountFormScript(), arguments,
                              [this, panel, serial, mode, status, address] (ScriptResult result)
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

void Hub::restoreLibrary()
{
    assertMessageThread();
    if (clearingAccount || account != nullptr)
        return;
    web->load ({endpoint (site::action::library), CachePolicy::reloadIgnoringLocalCache, environment.pageTimeout});
}

void Hub::refreshLibrary()
{
    assertMessageThread();
    checkHubRelease (false);
    library.refreshCatalogue();
    library.scan();
    // The release check, catalogue and scan above run for everyone; the account page is loaded for
    // a current session or a remembered account.
    if (library.session.get() || environment.defaults.boolFor (SessionFlags::rememberAccount))
        restoreLibrary();
}

void Hub::readLibrary (WebView& view)
{
    view.evaluateJavaScript ("document.body.innerText",
                             [this, viewPointer = &view] (ScriptResult result)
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
    view.callAsyncJavaScript (shopDownloadsScript(), shopDownloadsArguments (environment.pageTimeout),
                              [this, read, viewPointer = &view] (ScriptResult result)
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
                                  library.session = mergeShopDownloads (
                                      read, *links, std::span<const EffectDownload> (EffectDownload::catalogue()));
                              });
}
} // namespace tsh
