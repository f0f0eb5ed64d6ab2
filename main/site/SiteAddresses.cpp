#include "SiteAddresses.h"
#include "SiteContract.h"
#include "platform/AsciiText.h"

#include <exception>

namespace tsh
{
namespace
{
    bool secureDefaultPort (const Url& url)
    {
        return url.scheme() == "https" && (! url.port() || *url.port() == 443);
    }
} // namespace

Url endpoint (std::string_view action)
{
    auto url = Url::parse (site::address (site::actionPrefix) + std::string (action));
    if (! url)
        std::terminate(); // only a programming error (a bad action name or site host) gets here
    return *url;
}

bool shop (const Url& url)
{
    if (url.scheme() != "https")
        return false;

    auto host = asciiLowercase (url.host());
    if (host.empty() || (host != build::siteHost && host != "www." + std::string (build::siteHost)))
        return false;

    return ! url.port() || *url.port() == 443;
}

bool delivery (const Url& url)
{
    if (! secureDefaultPort (url))
        return false;

    auto host = asciiLowercase (url.host());
    auto bucket = std::string (site::storageBucket);

    for (auto storageHost : build::storageHosts)
    {
        if (host == bucket + "." + std::string (storageHost))
            return true;
        if (host == storageHost && url.path().starts_with ("/" + bucket + "/"))
            return true;
    }
    return false;
}
} // namespace tsh
