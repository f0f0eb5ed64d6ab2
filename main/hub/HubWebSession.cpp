// The controller's side of the web session: the navigation delegate, sign-out and clearing.
#include "Hub.h"
#include "account/AccountPanel.h"
#include "account/AccountSheet.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/threads/MessageThread.h"
#include "site/AccountForm.h"
#include "site/SessionFlags.h"
#include "site/SiteAddresses.h"
#include "site/SiteContract.h"
#include "site/WebSessionRules.h"

namespace tsh
{
// An engine supplied by the environment comes first and is not owned here. Otherwise the helper
// engine is made on first use and kept, so views and the data store belong to the same engine.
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
    assertMessageThread();
    auto view = engine().makeView();
    view->setNavigationDelegate (this);
    return view;
}

void Hub::decidePolicy (WebView& view, const NavigationAction& action, Decide decide)
{
    auto decision = navigationActionPolicy (action, sheet != nullptr);
    decide (decision.policy);
    // The request as the page made it: a form's method and body survive, not only its address.
    if (decision.loadInSameView)
        view.loadRequestOf (action, std::chrono::seconds (60));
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
            web->load ({customerAreaAddress(), CachePolicy::protocolDefault, std::chrono::seconds (60)});
            break;
        case ResponseOutcome::httpError:
            accountError (decision.message);
            break;
    }
}

void Hub::didFailProvisionalNavigation (WebView&, const NavigationError& error)
{
    // True marks a failure before the page began to arrive. An error for which the rules give no
    // message is ignored.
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
    // A finished library page is read whether or not the account is open; other pages matter only
    // while it is.
    if (isAccountLibraryPage (view.url()))
        readLibrary (view);
    else if (account != nullptr)
        accountForm (false);
}

void Hub::signOut()
{
    assertMessageThread();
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
        engine().dataStore().allCookies (lifetime.wrap (
            [this, link = session->logout] (std::optional<std::vector<WebCookie>> cookies)
            {
                // A store that cannot list its cookies still gets cleared.
                if (cookies)
                    sendLogoutRequest (link, *cookies);
                clearAccountStore();
            }));
    }

    web = newWeb();
    library.session = std::nullopt;
    library.message = SessionMessages::signedOut;
    cancelTransfers();
    // The list is the session's: it goes with it.
    downloadList.clear();
    listedTransfers.clear();
    publishDownloads();
}

void Hub::sendLogoutRequest (const Url& link, const std::vector<WebCookie>& cookies)
{
    HttpRequest request;
    request.url = link.text();
    request.timeout = std::chrono::seconds (60);
    request.followRedirects = false;
    request.headers = cookieHeaderFields (cookiesForLink (cookies, link));
    // Caps the answer's body at 1 << 20, which is 1,048,576.
    request.maximumBodySize = 1 << 20;

    // The answer is not read; the task is only kept until it ends so that it is not cut short.
    auto id = nextLogoutRequest++;
    // Each request has its own id, so one that ends removes only its own entry when several
    // overlap.
    logoutRequests[id] = environment.http.send (std::move (request), [this, id] (HttpResponse) { logoutRequests.erase (id); });
}

void Hub::clearAccountStore()
{
    assertMessageThread();
    clearingAccount = true;
    engine().dataStore().removeAllData (lifetime.wrap (
        [this] (bool removed)
        {
            // Unconfirmed (or no helper at all), the flag stays and the
            // next launch clears again. Confirmed, no session is left to
            // remember, even where a sign-out ended before it could say so.
            if (removed)
            {
                environment.defaults.remove (SessionFlags::logoutPending);
                environment.defaults.remove (SessionFlags::rememberAccount);
            }
            clearingAccount = false;
            // Signed out for good: the web engine ends until an action needs the site again.
            if (removed && ! library.session.get() && account == nullptr)
                engine().rest();
        }));
}
} // namespace tsh
