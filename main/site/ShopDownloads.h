#pragma once

#include "platform/web/WebView.h"
#include "records/Grant.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tsh
{
/**
    The shop-downloads script: fetches the customer area's download list of the page's own origin
    (site cookies, no cache) and returns its "download_file=" links as absolute addresses; a link
    that does not resolve is skipped. It fails with "Account downloads unavailable" when the page
    is not there, and when the page takes longer than its time-out.
*/
const std::string& shopDownloadsScript();

/** The script's one named argument: the page's time-out, "timeout", in milliseconds. */
nlohmann::json shopDownloadsArguments (std::chrono::milliseconds timeout);

/** The script's links, when it returned a list of texts; no value when it failed or returned anything else. */
std::optional<std::vector<std::string>> shopDownloadLinks (const ScriptResult&);

/** Whether a late shop-downloads result still belongs to the session it was started for. */
bool sameSession (const std::optional<AccountLibrary>& current, const AccountLibrary& read);

/**
    The library with its shop downloads merged: the site's grants in the site's order, then for
    every verified release, in list order, one installer grant for the first link it matches.
    Texts that are not URLs are skipped. Entry is a verified release (EffectDownload: product,
    version, architecture and its matches test).
*/
template <typename Entry>
AccountLibrary mergeShopDownloads (const AccountLibrary& library, const std::vector<std::string>& links,
                                   std::span<const Entry> releases)
{
    std::vector<Url> urls;
    for (const auto& text : links)
        if (auto url = Url::parse (text))
            urls.push_back (*url);

    auto grants = library.grants;
    for (const auto& release : releases)
    {
        for (const auto& url : urls)
        {
            if (release.matches (url))
            {
                grants.push_back (Grant{release.product, "installer", release.version, release.architecture, url});
                break;
            }
        }
    }
    return AccountLibrary{library.account, library.logout, std::move (grants)};
}
} // namespace tsh
