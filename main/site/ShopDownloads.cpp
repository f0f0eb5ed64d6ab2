#include "ShopDownloads.h"

namespace tsh
{
const std::string& shopDownloadsScript()
{
    // The page's own time-out ends a slow answer as a failure of this script (its body too), so a
    // slow shop reads as unavailable downloads, never as a helper that stopped answering.
    static const std::string script = R"JS(
const response = await fetch(new URL("/my-account/downloads/", document.location.origin).href,
                             { credentials: "same-origin", cache: "no-store", signal: AbortSignal.timeout(timeout) });
if (!response.ok) throw new Error("Account downloads unavailable");
const page = new DOMParser().parseFromString(await response.text(), "text/html");
if (page.querySelector(".woocommerce-MyAccount-content") === null) throw new Error("Account downloads unavailable");
const links = [];
for (const link of page.querySelectorAll("a")) {
    const href = link.getAttribute("href");
    if (href === null || !href.includes("download_file=")) continue;
    try { links.push(new URL(href, response.url).href); } catch (e) { /* a link that does not resolve is skipped */ }
}
return links;
)JS";
    return script;
}

nlohmann::json shopDownloadsArguments (std::chrono::milliseconds timeout)
{
    return {{"timeout", timeout.count()}};
}

std::optional<std::vector<std::string>> shopDownloadLinks (const ScriptResult& result)
{
    if (! result.ok || result.undefined || ! result.value.is_array())
        return std::nullopt;
    std::vector<std::string> links;
    for (const auto& item : result.value)
    {
        if (! item.is_string())
            return std::nullopt;
        links.push_back (item.get<std::string>());
    }
    return links;
}

bool sameSession (const std::optional<AccountLibrary>& current, const AccountLibrary& read)
{
    return current && current->logout == read.logout && current->account == read.account;
}
} // namespace tsh
