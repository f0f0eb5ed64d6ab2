/*
 * Decides whether a chosen grant may be downloaded and which verified release the file must prove
 * to be. planFetch() first refuses on session, shop and membership, then needs either a
 * fetch-action link or a matching release. A fetch-action link may pass without a release, which
 * leaves the plan's effect without a value.
 */
#include "FetchPlan.h"
#include "site/SiteAddresses.h"
#include "site/SiteContract.h"

#include <algorithm>

namespace tsh
{
namespace
{
    /** The one product whose fetch-action grants are paired with its verified release whatever the link says. */
    constexpr const char* pairedWithoutIdentifiers = "tindle-swellforge";

    bool grantedBySession (const Grant& grant, const AccountLibrary& session)
    {
        // Version and architecture are not compared, so a grant differing from the session's only
        // in those still passes.
        return std::any_of (session.grants.begin(), session.grants.end(),
                            [&] (const Grant& granted) {
                                return granted.product == grant.product && granted.kind == grant.kind && granted.url == grant.url;
                            });
    }

    std::optional<EffectDownload> verifiedEntry (const Grant& grant, bool fetchAction,
                                                 const std::vector<EffectDownload>& verified)
    {
        if (grant.kind != "installer")
            return std::nullopt;
        // The first fitting entry wins, so the list's order counts: for the paired product, a
        // fetch-action link takes the first entry of that product unless its identifiers are
        // checked and match, which changes nothing.
        for (const auto& entry : verified)
            if (entry.product == grant.product &&
                (entry.matches (grant.url) || (fetchAction && grant.product == pairedWithoutIdentifiers)))
                return entry;
        return std::nullopt;
    }
} // namespace

bool isFetchActionLink (const Url& url)
{
    if (url.path() != site::adminPostPath)
        return false;
    static const auto fetchAction = "tsh_" + std::string (site::action::fetch);
    auto items = url.queryItems();
    return items && std::any_of (items->begin(), items->end(),
                                 [] (const QueryItem& item) { return item.name == "action" && item.value == fetchAction; });
}

std::optional<FetchPlan> planFetch (const Grant& grant, const std::optional<AccountLibrary>& session,
                                    const std::vector<EffectDownload>& verified)
{
    if (! session || ! shop (grant.url) || ! grantedBySession (grant, *session))
        return std::nullopt;
    auto fetchAction = isFetchActionLink (grant.url);
    auto effect = verifiedEntry (grant, fetchAction, verified);
    if (! fetchAction && ! effect)
        return std::nullopt;
    return FetchPlan{std::move (effect)};
}
} // namespace tsh
