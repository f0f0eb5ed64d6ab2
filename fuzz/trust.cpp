// The trust rules for addresses: the shop, the object storage, a transfer's redirects and answers,
// a verified release's shop link, and the site's action endpoints. Nothing with another scheme,
// host or port is ever trusted, and a URL written again (from its parts, or resolved against
// itself) gets the same answer as the URL.
#include "FuzzInput.h"
#include "RecomposedUrl.h"
#include "delivery/EffectDownload.h"
#include "delivery/Transfer.h"
#include "platform/network/AsciiText.h"
#include "records/HubRelease.h"
#include "site/SiteAddresses.h"
#include "site/SiteContract.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace
{
using namespace tsh;

/** A controller that is never asked anything: accepts() reads only the grant. */
class IdleHost final : public TransferHost
{
public:
    TransferMap& transfers() override { return map; }
    const std::map<std::string, std::string>& downloadStatus() const override { return status; }
    void setDownloadStatus (const std::string&, std::optional<std::string>) override { unexpected(); }
    void showMessage (const std::string&) override { unexpected(); }
    void transferFailed (const std::string&) override { unexpected(); }
    void requestDestination (std::function<void()>) override { unexpected(); }
    void destinationChosen() override { unexpected(); }
    std::unique_ptr<SaveSheet> showSaveSheet (const std::string&,
                                              std::function<void (std::optional<std::filesystem::path>)>) override
    {
        unexpected();
        return {};
    }
    std::unique_ptr<FileDownload> download (const Url&, DownloadDelegate&, std::optional<KeptPartial>) override
    {
        unexpected();
        return {};
    }
    const std::vector<std::chrono::milliseconds>& retryPauses() const override { return pauses; }
    void after (std::chrono::milliseconds, std::function<void()>) override { unexpected(); }
    void keepInterrupted (std::shared_ptr<Transfer>) override { unexpected(); }
    void transferProgressed (const Transfer&, std::int64_t, std::optional<std::int64_t>) override { unexpected(); }
    void transferEnded (const Transfer&, const std::string&, bool) override { unexpected(); }
    void completed (const std::filesystem::path&, const std::optional<EffectDownload>&, bool) override { unexpected(); }

private:
    static void unexpected() { fuzz::require (false, "a transfer's address rule asks nothing of its controller"); }

    TransferMap map;
    std::map<std::string, std::string> status;
    std::vector<std::chrono::milliseconds> pauses;
};

Url parsed (std::string_view text)
{
    auto url = Url::parse (text);
    if (! url)
        throw std::logic_error ("a fixed address does not parse");
    return *url;
}

struct Rules
{
    IdleHost host;
    Transfer product{host, Grant{"kelphall", "installer", "2.1", "arm64", endpoint ("fetch")}, false, std::nullopt};
    Url hubLink = parsed ("https://" + std::string (build::releaseHost) + "/hub/macos/Tindle-Sounds-Hub-9.1.0-macOS.pkg");
    Transfer hub{host, Grant{HubRelease::transferID, "installer", "9.1.0", std::nullopt, hubLink}, false, std::nullopt};
    EffectDownload effect{.product = "drift-echo", .productID = "812", .downloadID = "a1b2-c3"};
};

const Rules& rules()
{
    static const Rules shared;
    return shared;
}

bool onDefaultHttpsPort (const Url& url)
{
    return url.scheme() == "https" && (! url.port() || *url.port() == 443);
}

bool isShopHost (const std::string& host)
{
    return host == build::siteHost || host == "www." + std::string (build::siteHost);
}

bool isStorageHost (const std::string& host, const Url& url)
{
    return std::any_of (build::storageHosts.begin(), build::storageHosts.end(),
                        [&] (std::string_view storage)
                        {
                            return host == std::string (site::storageBucket) + "." + std::string (storage) ||
                                   (host == storage && url.path().starts_with ("/" + std::string (site::storageBucket) + "/"));
                        });
}

/** The answers of every rule for one address. */
struct Answers
{
    bool shop, delivery, product, hub, effect;

    bool operator== (const Answers&) const = default;
};

Answers answersFor (const Url& url)
{
    const auto& r = rules();
    return {shop (url), delivery (url), r.product.accepts (url), r.hub.accepts (url), r.effect.matches (url)};
}

/** Nothing on another scheme, host or port is trusted, by any rule. */
Answers checkTrust (const Url& url)
{
    auto answers = answersFor (url);
    auto host = asciiLowercase (url.host());

    if (answers.shop)
        fuzz::require (onDefaultHttpsPort (url) && isShopHost (host), "shop trusts only https on the site host, port 443");
    if (answers.delivery)
        fuzz::require (onDefaultHttpsPort (url) && isStorageHost (host, url),
                       "delivery trusts only https on the storage, port 443");
    fuzz::require (answers.product == (answers.shop || answers.delivery),
                   "a product's transfer accepts the shop and the storage");
    if (answers.hub)
        fuzz::require (url.scheme() == "https" && host == build::releaseHost && ! url.port(),
                       "the Hub's transfer accepts only its installer on the release host");
    if (answers.effect)
        fuzz::require (answers.shop, "a verified release's link is on the shop");
    return answers;
}

/**
    The URL as an HTTP client sends it: the path's dot segments removed, percent-encoded dots
    read as dots (WebKit does both; libcurl the first).
*/
std::string normalised (const Url& url)
{
    std::string path;
    for (size_t i = 0; i < url.rawPath().size(); ++i)
    {
        auto rest = std::string_view (url.rawPath()).substr (i);
        if (rest.size() >= 3 && rest[0] == '%' && rest[1] == '2' && (rest[2] == 'e' || rest[2] == 'E'))
        {
            path += '.';
            i += 2;
        }
        else
            path += rest[0];
    }
    auto base = Url::parse (url.scheme() + "://" + url.host() + (url.port() ? ":" + std::to_string (*url.port()) : "") + "/");
    if (! base || ! url.hasAuthority() || path.empty())
        return url.text();
    // "/." keeps a path that starts "//" a path: resolved alone, it would name a host.
    auto resolved = base->resolve ("/." + path + (url.query() ? "?" + *url.query() : ""));
    return resolved ? resolved->text() : url.text();
}

void checkRewritten (const Url& url, const Answers& answers)
{
    auto rewritten = Url::parse (fuzz::recomposed (url));
    fuzz::require (rewritten.has_value(), "a URL written from its parts parses");
    auto again = answersFor (*rewritten);
    fuzz::require (again.shop == answers.shop && again.delivery == answers.delivery && again.product == answers.product &&
                       again.effect == answers.effect,
                   "a URL written from its parts gets the same answers");

    if (auto sent = Url::parse (normalised (url)))
    {
        auto asSent = answersFor (*sent);
        fuzz::require (asSent.shop == answers.shop && asSent.delivery == answers.delivery && asSent.product == answers.product,
                       "a URL as a client sends it (no dot segments) gets the same answers");
    }

    if (auto itself = url.resolve (""))
    {
        auto resolved = answersFor (*itself);
        fuzz::require (resolved.shop == answers.shop && resolved.delivery == answers.delivery &&
                           resolved.product == answers.product,
                       "a URL resolved against itself gets the same answers");
    }
}

/** Every action the site could be asked for is an address on the shop. */
void checkEndpoint (std::string_view action)
{
    auto prefix = site::address (site::actionPrefix);
    if (! Url::parse (prefix + std::string (action)))
        return;
    auto address = endpoint (action);
    fuzz::require (address.text() == prefix + std::string (action), "an endpoint is the action prefix and the name");
    fuzz::require (shop (address), "an endpoint is on the shop");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto [first, second] = fuzz::split (fuzz::text (data, size));

    if (auto url = Url::parse (first))
    {
        checkRewritten (*url, checkTrust (*url));

        // Links on a shop page are resolved against it before any rule sees them.
        if (auto resolved = endpoint ("library").resolve (first))
            checkRewritten (*resolved, checkTrust (*resolved));
    }
    checkEndpoint (second);
    return 0;
}
