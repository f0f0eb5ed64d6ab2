#pragma once

#include "platform/network/Url.h"
#include "platform/web/WebView.h"

#include <optional>
#include <string>
#include <vector>

namespace tsh
{
/** The answer to a navigation action; a new-window request on the shop is reloaded in the same view. */
struct ActionDecision
{
    NavigationPolicy policy = NavigationPolicy::cancel;
    bool loadInSameView = false;

    bool operator== (const ActionDecision&) const = default;
};

/** Keeps the web view on trusted addresses; while the account sheet is shown only the shop may load. */
ActionDecision navigationActionPolicy (const NavigationAction&, bool sheetShown);

/** What a refused response means for the session, beyond the cancel itself. */
enum class ResponseOutcome
{
    none,
    sessionEnded,         // the library answered 401/403: signed out, reconnect message
    registrationFallback, // the site has no registration action: use the customer-area page
    httpError             // any other status of 400 or above: the HTTP message
};

struct ResponseDecision
{
    NavigationPolicy policy = NavigationPolicy::cancel;
    ResponseOutcome outcome = ResponseOutcome::none;
    std::string message;

    bool operator== (const ResponseDecision&) const = default;
};

/**
    The policy for a response before it is shown. currentView: the response belongs to the current
    web view; registrationPanel: the account panel is shown and creates an account.
*/
ResponseDecision navigationResponsePolicy (const NavigationResponse&, bool currentView, bool registrationPanel);

namespace SessionMessages
{
    inline constexpr const char* reconnect = "Please sign in to reconnect your Tindle account.";
    inline constexpr const char* cannotConnect = "Could not connect to Tindle. Check your internet connection and try again.";
    inline constexpr const char* pageUnfinished = "The Tindle account page could not finish loading. Try again.";
    inline constexpr const char* interrupted = "The account window was interrupted. Try again.";
    inline constexpr const char* connecting = "Connecting to Tindle\xe2\x80\xa6";
    inline constexpr const char* signedOut = "Signed out.";
    inline constexpr const char* accountVerified = "Account verified.";
    inline constexpr const char* serviceUnavailable = "The Hub account service is unavailable. Please try again.";
    inline constexpr const char* shopDownloadsFailed = "Could not load your shop downloads. Choose Refresh to retry.";

    /** "Tindle could not open this request (HTTP <status>). Please try again." */
    std::string httpError (long status);
} // namespace SessionMessages

/** The failure message for a navigation error, or none for a cancelled or policy-interrupted load. */
std::optional<std::string> navigationFailureMessage (const NavigationError&, bool provisional);

/** Whether a loaded page is the account library: the shop, the admin-post path, exactly "action=tsh_library". */
bool isAccountLibraryPage (const std::optional<Url>&);

/** Whether the session's logout link may be requested: on the shop, with the sign-out action's path. */
bool usableLogoutLink (const Url&);

/** The cookies that belong to a link: domain (dots trimmed) is the host or a parent of it, path a prefix. */
std::vector<WebCookie> cookiesForLink (const std::vector<WebCookie>&, const Url& link);

/** One "Cookie: a=1; b=2" header field for the cookies, none when there are none. */
std::vector<std::string> cookieHeaderFields (const std::vector<WebCookie>&);

/** The sign-in page with "redirect_to" = the entry endpoint and "wpaas-standard-login" = "1". */
Url signInAddress();

/** The registration page (the register action). */
Url registrationAddress();

/** The customer-area page, the registration fallback. */
Url customerAreaAddress();
} // namespace tsh
