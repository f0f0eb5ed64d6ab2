/*
 * Decides what the account web view may load, what a response or a failed load means for the
 * session, and which cookies go with a link. The two policy functions start from a refusing answer
 * and grant more only once shop() or delivery() accepts the address, so the order of their checks
 * is part of the rules. Nothing is remembered between calls: the state of the view comes in as
 * arguments, and the site addresses are built from the constants in SiteContract.
 */
#include "WebSessionRules.h"
#include "SiteAddresses.h"
#include "SiteContract.h"
#include "platform/network/AsciiText.h"

#include <exception>

namespace tsh
{
namespace
{
    /** Percent-encodes everything but the unreserved characters, as a query item's value. */
    std::string queryValue (std::string_view text)
    {
        static constexpr char hex[] = "0123456789ABCDEF";
        std::string result;
        // Read as unsigned, so that a byte of 0x80 or above still gives a table index from 0 to 15
        // below; a negative value would not.
        for (unsigned char c : text)
        {
            bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                              c == '.' || c == '_' || c == '~';
            if (unreserved)
            {
                result += static_cast<char> (c);
            }
            else
            {
                result += '%';
                // High half first: a slash is 0x2F, which gives 2 and then F, so it is written as
                // %2F.
                result += hex[c >> 4];
                result += hex[c & 15];
            }
        }
        return result;
    }

    Url siteUrl (const std::string& text)
    {
        auto url = Url::parse (text);
        if (! url)
            std::terminate(); // only a bad site host setting gets here
        return *url;
    }

    std::string trimmedDots (std::string_view domain)
    {
        while (! domain.empty() && domain.front() == '.')
            domain.remove_prefix (1);
        while (! domain.empty() && domain.back() == '.')
            domain.remove_suffix (1);
        return std::string (domain);
    }
} // namespace

ActionDecision navigationActionPolicy (const NavigationAction& action, bool sheetShown)
{
    if (! action.url)
        return {};
    const auto& url = *action.url;
    const bool onShop = shop (url);
    const bool onStorage = delivery (url);
    if (! onShop && ! onStorage)
        return {};
    // Has to come before the download rule, which would otherwise let a storage address through
    // while the sheet is shown.
    if (sheetShown && ! onShop)
        return {};
    // A storage address is downloaded even when the page asked for a plain load or a new window.
    if (action.shouldPerformDownload || onStorage)
        return {NavigationPolicy::download, false};
    if (action.newWindow)
        return {NavigationPolicy::cancel, true};
    return {NavigationPolicy::allow, false};
}

ResponseDecision navigationResponsePolicy (const NavigationResponse& response, bool currentView, bool registrationPanel)
{
    if (! currentView || ! response.url)
        return {};
    const auto& url = *response.url;
    if (! shop (url) && ! delivery (url))
        return {};

    const auto disposition = response.http ? response.contentDisposition : std::string();
    // A response without HTTP has no status to judge, so it takes the same path as a status up to
    // 399.
    if (! response.http || response.status <= 399)
    {
        if (delivery (url) || ! response.canShowType)
            return {NavigationPolicy::download};
        if (asciiLowercase (disposition).starts_with ("attachment"))
            return {NavigationPolicy::download};
        return {NavigationPolicy::allow};
    }

    // Only the main frame's answer ends the session; a 401 inside a subframe falls through to the
    // plain HTTP error.
    if (response.mainFrame && url.text() == endpoint (site::action::library).text() &&
        (response.status == 401 || response.status == 403))
        return {NavigationPolicy::cancel, ResponseOutcome::sessionEnded, SessionMessages::reconnect};

    if (response.mainFrame && registrationPanel && url.text() == endpoint (site::action::registration).text() &&
        (response.status == 400 || response.status == 404))
        return {NavigationPolicy::cancel, ResponseOutcome::registrationFallback, SessionMessages::connecting};

    return {NavigationPolicy::cancel, ResponseOutcome::httpError, SessionMessages::httpError (response.status)};
}

std::string SessionMessages::httpError (long status)
{
    return "Tindle could not open this request (HTTP " + std::to_string (status) + "). Please try again.";
}

std::optional<std::string> navigationFailureMessage (const NavigationError& error, bool provisional)
{
    if (error.code == NavigationErrors::cancelled)
        return std::nullopt;
    // This code counts only together with its domain, while a cancelled load is recognised by its
    // code in any domain.
    if (error.domain == NavigationErrors::policyDomain && error.code == NavigationErrors::interruptedByPolicy)
        return std::nullopt;
    return std::string (provisional ? SessionMessages::cannotConnect : SessionMessages::pageUnfinished);
}

bool isAccountLibraryPage (const std::optional<Url>& url)
{
    if (! url || ! shop (*url))
        return false;
    auto library = endpoint (site::action::library);
    // The host is left to shop(), so the library page also counts when it was reached through the
    // www form.
    return url->path() == library.path() && url->query() == library.query();
}

bool usableLogoutLink (const Url& link)
{
    return shop (link) && link.path() == site::adminPostPath;
}

std::vector<WebCookie> cookiesForLink (const std::vector<WebCookie>& cookies, const Url& link)
{
    std::vector<WebCookie> kept;
    const auto host = asciiLowercase (link.host());
    if (host.empty())
        return kept;
    const auto path = link.path();
    for (const auto& cookie : cookies)
    {
        auto domain = asciiLowercase (trimmedDots (cookie.domain));
        // The added dot keeps the match on whole labels: a cookie for .b.c is trimmed to b.c and
        // matches the hosts b.c and a.b.c, but not ab.c.
        bool domainMatches = host == domain || (! domain.empty() && host.ends_with ("." + domain));
        if (domainMatches && path.starts_with (cookie.path))
            kept.push_back (cookie);
    }
    return kept;
}

std::vector<std::string> cookieHeaderFields (const std::vector<WebCookie>& cookies)
{
    if (cookies.empty())
        return {};
    std::string header = "Cookie: ";
    for (size_t i = 0; i < cookies.size(); ++i)
    {
        if (i > 0)
            header += "; ";
        header += cookies[i].name + "=" + cookies[i].value;
    }
    return {header};
}

Url signInAddress()
{
    // The entry address has a query of its own, so it is encoded to stay one value: its
    // "?action=tsh_entry" becomes "%3Faction%3Dtsh_entry".
    return siteUrl (site::address (site::signInPath) + "?" + std::string (site::redirectItem) + "=" +
                    queryValue (endpoint (site::action::entry).text()) + "&" + std::string (site::standardLoginItem) + "=1");
}

Url registrationAddress()
{
    return endpoint (site::action::registration);
}

Url customerAreaAddress()
{
    return siteUrl (site::address (site::accountPath));
}
} // namespace tsh
