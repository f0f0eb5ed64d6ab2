#include "ShopDownloads.h"

namespace tsh
{
const std::string& shopDownloadsScript()
{
    static const std::string script = R"JS(
const response = await fetch(new URL("/my-account/downloads/", document.location.origin).href,
                             { credentials: "same-origin", cache: "no-store" });
if (!response.ok) throw new Error("Account downloads unavailable");
const page = new DOMParser().parseFromString(await response.text(), "text/html");
if (page.querySelector(".woocommerce-MyAccount-content") === null) throw new Error("Account downloads unavailable");
const links = [];
for (const link of page.querySelectorAll("a")) {
    const href = link.getAttribute("href");
    if (href !== null && href.includes("download_file=")) links.push(new URL(href, response.url).href);
}
return links;
)JS";
    return script;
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
