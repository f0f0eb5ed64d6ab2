#include "SiteAddresses.h"
#include "SiteContract.h"
#include "platform/network/AsciiText.h"

#include <exception>

namespace tsh
{
namespace
{
    bool secureDefaultPort (const Url& url)
    {
        return url.scheme() == "https" && (! url.port() || *url.port() == 443);
    }

    /**
        Whether the path form names the bucket: the first segment of the path as it is sent,
        decoded, is the bucket's name, and more follows. Dot segments count as the client removes
        them ("/tindlesounds26/../other/" is another bucket), and a first segment that decodes to
        the name and a slash is not the name.
    */
    bool inBucket (const Url& url)
    {
        auto path = url.requestPath();
        auto end = path.find ('/', 1);
        if (! path.starts_with ("/") || end == std::string::npos)
            return false;
        return percentDecode (std::string_view (path).substr (1, end - 1)) == site::storageBucket;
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
        if (host == storageHost && inBucket (url))
            return true;
    }
    return false;
}
} // namespace tsh
