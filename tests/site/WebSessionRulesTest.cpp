/*
 * Checks the decisions around the account web view without running one. A navigation passes an
 * action rule before it is requested and a response rule once its status and headers are known;
 * failures and finished pages have rules of their own. Sign-out uses the logout link and the
 * cookies that match it, which are turned into a request header. The rules take plain values and
 * return decisions, so each case is just an input and its expected answer.
 */
#include "site/WebSessionRules.h"
#include "site/SiteAddresses.h"
#include "site/SiteContract.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    const std::string site (build::siteHost);
    const std::string storage (build::storageHosts[0]);

    // Keeps the optional, unlike the other helpers of this kind, because the navigation types may
    // have no address.
    std::optional<Url> url (const std::string& text)
    {
        return Url::parse (text);
    }

    // The helper takes newWindow before download, while NavigationAction stores them the other way
    // round. Swapping them in either place would mix up the two kinds of link.
    NavigationAction action (const std::string& text, bool newWindow = false, bool download = false)
    {
        return {url (text), download, newWindow};
    }

    // The defaults describe an ordinary page: an HTTP response in the main frame that the view can
    // show. Parameters are ordered by how often cases change them, not by the order of the members
    // in NavigationResponse.
    NavigationResponse response (const std::string& text, long status, std::string disposition = {}, bool canShow = true,
                                 bool mainFrame = true, bool http = true)
    {
        return {url (text), http, status, std::move (disposition), mainFrame, canShow};
    }

    const auto cancel = NavigationPolicy::cancel;
    const auto allow = NavigationPolicy::allow;
    const auto download = NavigationPolicy::download;

    TEST (NavigationActionPolicy, KeepsTheViewOnTrustedAddresses)
    {
        struct Case
        {
            NavigationAction action;
            bool sheetShown;
            // The second member of the decision asks for the address to be loaded in the same
            // view. It is set only together with cancel, for a new window on the shop.
            ActionDecision expected;
        };
        // The sheet flag changes the answer for storage: the same address is a download without
        // the sheet and is cancelled with it. An action without an address is cancelled too.
        const Case cases[] = {
            {action ("https://" + site + "/my-account/"), false, {allow, false}},
            {action ("https://www." + site + "/wp-login.php"), true, {allow, false}},
            {action ("https://mirror.outside.example/file.pkg"), false, {cancel, false}},
            {action ("http://" + site + "/"), false, {cancel, false}},
            {NavigationAction{}, false, {cancel, false}},
            // Storage is a download, but not while the user is signing in.
            {action ("https://tindlesounds26." + storage + "/key"), false, {download, false}},
            {action ("https://tindlesounds26." + storage + "/key"), true, {cancel, false}},
            // A link the view marks as a download.
            {action ("https://" + site + "/manual.pdf", false, true), false, {download, false}},
            // A new window on the shop: cancelled and loaded in the same view.
            {action ("https://" + site + "/my-account/", true), false, {cancel, true}},
            {action ("https://mirror.outside.example/", true), false, {cancel, false}},
        };
        for (const auto& c : cases)
            EXPECT_EQ (navigationActionPolicy (c.action, c.sheetShown), c.expected)
                << (c.action.url ? c.action.url->text() : "no url");
    }

    TEST (NavigationResponsePolicy, AllowsPagesAndTurnsFilesIntoDownloads)
    {
        // On the shop, a file is recognised by an attachment disposition in any letter case, or by
        // content the view cannot show. Storage needs neither sign and becomes a download by its
        // address. A 302 passes like a page instead of being reported as an HTTP error.
        const std::pair<NavigationResponse, NavigationPolicy> cases[] = {
            {response ("https://" + site + "/my-account/", 200), allow},
            {response ("https://" + site + "/f", 200, "attachment; filename=\"a.zip\""), download},
            {response ("https://" + site + "/f", 200, "ATTACHMENT; filename=a.zip"), download},
            {response ("https://" + site + "/f", 200, "inline"), allow},
            {response ("https://" + site + "/f", 200, "", false), download},
            {response ("https://" + site + "/f", 302), allow},
            {response ("https://tindlesounds26." + storage + "/key", 200), download},
            {response ("https://mirror.outside.example/", 200), cancel},
            {NavigationResponse{}, cancel},
        };
        // The two flags mean that the response belongs to the current view and that no
        // registration is running.
        for (const auto& [r, expected] : cases)
            EXPECT_EQ (navigationResponsePolicy (r, true, false).policy, expected) << r.url->text() << " " << r.status;
    }

    TEST (NavigationResponsePolicy, RefusesResponsesOfAReplacedView)
    {
        // Even a status of 200 from the shop gives only the default decision here, so a late
        // answer to an old view has no effect of its own.
        EXPECT_EQ (navigationResponsePolicy (response ("https://" + site + "/", 200), false, false), ResponseDecision{});
    }

    // For the library address, 401 and 403 mean that the sign-in is gone, so the user is asked to
    // sign in again. Other error codes, such as 500, give the general message with the number in
    // it.
    TEST (NavigationResponsePolicy, LibraryRefusedEndsTheSession)
    {
        const auto library = endpoint ("library").text();
        for (long status : {401L, 403L})
            EXPECT_EQ (
                navigationResponsePolicy (response (library, status), true, false),
                (ResponseDecision{cancel, ResponseOutcome::sessionEnded, "Please sign in to reconnect your Tindle account."}));

        EXPECT_EQ (navigationResponsePolicy (response (library, 500), true, false),
                   (ResponseDecision{cancel, ResponseOutcome::httpError,
                                     "Tindle could not open this request (HTTP 500). Please try again."}));
        // Not the main frame, or another address: only the HTTP message.
        EXPECT_EQ (navigationResponsePolicy (response (library, 401, {}, true, false), true, false).outcome,
                   ResponseOutcome::httpError);
        // The library address is compared with its query, so an added &x=1 is enough to make the
        // same 401 an ordinary HTTP error.
        EXPECT_EQ (navigationResponsePolicy (response (library + "&x=1", 401), true, false).outcome, ResponseOutcome::httpError);
    }

    TEST (NavigationResponsePolicy, MissingRegistrationActionFallsBackOnlyWhileRegistering)
    {
        const auto registration = endpoint ("register").text();
        // Only 400 and 404 lead to the fallback, and only with the last flag set. The same 404
        // without it, or a 500 with it, is reported as an HTTP error.
        for (long status : {400L, 404L})
            EXPECT_EQ (navigationResponsePolicy (response (registration, status), true, true),
                       (ResponseDecision{cancel, ResponseOutcome::registrationFallback, "Connecting to Tindle\xe2\x80\xa6"}));
        EXPECT_EQ (navigationResponsePolicy (response (registration, 404), true, false).message,
                   "Tindle could not open this request (HTTP 404). Please try again.");
        EXPECT_EQ (navigationResponsePolicy (response (registration, 500), true, true).outcome, ResponseOutcome::httpError);
    }

    // No message means that nothing is shown to the user. Domain and code are judged together,
    // since the same number can mean different things in two domains.
    TEST (NavigationFailures, CancelledAndPolicyInterruptedLoadsAreSilent)
    {
        EXPECT_EQ (navigationFailureMessage (navigationErrorFromEngine ("WebKitNetworkError", 302), true), std::nullopt);
        EXPECT_EQ (navigationFailureMessage (navigationErrorFromEngine ("WebKitPolicyError", 102), false), std::nullopt);
        EXPECT_EQ (navigationFailureMessage ({"NSURLErrorDomain", -999}, false), std::nullopt);
        // Code 102 of another domain is a real failure.
        EXPECT_EQ (navigationFailureMessage ({"WebKitNetworkError", 102}, true),
                   "Could not connect to Tindle. Check your internet connection and try again.");
        // The flag selects the wording: false says the page could not finish loading, while true
        // says that Tindle could not be reached.
        EXPECT_EQ (navigationFailureMessage (navigationErrorFromEngine ("WebKitNetworkError", 399), false),
                   "The Tindle account page could not finish loading. Try again.");
        EXPECT_EQ (navigationFailureMessage ({"tindle-hub-web", 1}, true),
                   "Could not connect to Tindle. Check your internet connection and try again.");
    }

    TEST (FinishedNavigation, RecognisesTheAccountLibraryExactly)
    {
        // Both shop hosts count, but the action and the whole query must match and the scheme must
        // be https.
        const std::pair<std::string, bool> cases[] = {
            {endpoint ("library").text(), true},
            {"https://www." + site + "/wp-admin/admin-post.php?action=tsh_library", true},
            {"https://" + site + "/wp-admin/admin-post.php?action=tsh_library&x=1", false},
            {"https://" + site + "/wp-admin/admin-post.php?action=tsh_entry", false},
            {"http://" + site + "/wp-admin/admin-post.php?action=tsh_library", false},
        };
        for (const auto& [text, expected] : cases)
            EXPECT_EQ (isAccountLibraryPage (url (text)), expected) << text;
        EXPECT_FALSE (isAccountLibraryPage (std::nullopt));
    }

    TEST (SignOutRequest, KeepsExactlyTheCookiesOfTheLogoutLink)
    {
        // The cookies differ in one respect at a time. Dots around the domain are ignored, so
        // "dotted" matches, while "longer" only ends in the same letters and does not. The path
        // must contain the link's path: /wp-admin covers /wp-admin/admin-post.php, and /shop does
        // not.
        const std::vector<WebCookie> cookies{
            {"wordpress_logged_in_1", "a", "." + site, "/"},
            {"wordpress_sec_1", "b", site, "/wp-admin"},
            {"shop_only", "c", site, "/shop"},
            {"other", "d", "other.example", "/"},
            {"dotted", "e", "." + site + ".", "/wp-admin/"},
            {"longer", "f", "x" + site, "/"},
        };
        // Reduces the kept cookies to their names in order, so the comparisons also check that the
        // original order survives.
        auto names = [] (const std::vector<WebCookie>& kept)
        {
            std::vector<std::string> result;
            for (auto& cookie : kept)
                result.push_back (cookie.name);
            return result;
        };
        auto link = *url ("https://" + site + "/wp-admin/admin-post.php?action=tsh_logout&_wpnonce=abc");
        EXPECT_EQ (names (cookiesForLink (cookies, link)),
                   (std::vector<std::string>{"wordpress_logged_in_1", "wordpress_sec_1", "dotted"}));

        // The cookie stored for the bare site name, without a leading dot, is kept for the www
        // host as well.
        auto www = *url ("https://www." + site + "/wp-admin/admin-post.php?action=tsh_logout");
        EXPECT_EQ (names (cookiesForLink (cookies, www)),
                   (std::vector<std::string>{"wordpress_logged_in_1", "wordpress_sec_1", "dotted"}));

        // A link without a host matches no cookie, not even those with the path "/".
        EXPECT_TRUE (cookiesForLink (cookies, *url ("/wp-admin/admin-post.php")).empty());

        // All cookies share one header line, joined by "; " in list order. Without cookies the
        // list is empty, so no bare "Cookie:" line is produced.
        EXPECT_EQ (cookieHeaderFields (cookiesForLink (cookies, link)),
                   (std::vector<std::string>{"Cookie: wordpress_logged_in_1=a; wordpress_sec_1=b; dotted=e"}));
        EXPECT_TRUE (cookieHeaderFields ({}).empty());
    }

    // Host, scheme and path decide; the query is not looked at, which is why "?anything" passes.
    TEST (SignOutRequest, UsesOnlyALogoutLinkOnTheShopWithTheActionPath)
    {
        EXPECT_TRUE (usableLogoutLink (*url ("https://" + site + "/wp-admin/admin-post.php?action=tsh_logout&_wpnonce=1")));
        EXPECT_TRUE (usableLogoutLink (*url ("https://www." + site + "/wp-admin/admin-post.php?anything")));
        EXPECT_FALSE (usableLogoutLink (*url ("https://" + site + "/wp-login.php?action=logout")));
        EXPECT_FALSE (usableLogoutLink (*url ("https://mirror.outside.example/wp-admin/admin-post.php?action=tsh_logout")));
        EXPECT_FALSE (usableLogoutLink (*url ("http://" + site + "/wp-admin/admin-post.php?action=tsh_logout")));
    }

    TEST (AccountPages, SignInAddressCarriesTheEntryEndpointEscaped)
    {
        auto address = signInAddress();
        // The entry address travels inside another query, so its own ? and = are escaped as %3F
        // and %3D. Left as they are, they could be confused with the outer query.
        EXPECT_EQ (address.text(), "https://" + site + "/wp-login.php?redirect_to=https%3A%2F%2F" + site +
                                       "%2Fwp-admin%2Fadmin-post.php%3Faction%3Dtsh_entry&wpaas-standard-login=1");
        auto items = address.queryItems();
        // The items are optional and are dereferenced next, so a query that cannot be read must
        // stop the test here.
        ASSERT_TRUE (items);
        EXPECT_EQ (*items, (std::vector<QueryItem>{{"redirect_to", endpoint ("entry").text()}, {"wpaas-standard-login", "1"}}));
        EXPECT_EQ (registrationAddress(), endpoint ("register"));
        EXPECT_EQ (customerAreaAddress().text(), "https://" + site + "/my-account/");
    }
} // namespace
} // namespace tsh
