// The Hub's own update: reading the release page, and downloading a newer installer.
#include "Hub.h"
#include "platform/files/BundleResources.h"
#include "platform/network/HttpClient.h"
#include "platform/threads/MessageThread.h"
#include "site/SiteAddresses.h"
#include "site/SiteContract.h"

namespace tsh
{
namespace
{
    std::string upToDate (const std::string& version)
    {
        return "Tindle Sounds Hub " + version + " is up to date.";
    }
    constexpr const char* checkFailed = "Could not check for a Hub update. Please try again.";

    /** The release an answer names: exactly 200, ending on the shop, a UTF-8 page with an installer link. */
    std::optional<HubRelease> releaseIn (const HttpResponse& response)
    {
        if (response.failure || response.status != 200)
            return std::nullopt;
        auto final = Url::parse (response.finalUrl);
        if (! final || ! shop (*final))
            return std::nullopt;
        return HubRelease::publishedInBody (response.body);
    }
} // namespace

void Hub::checkHubRelease (bool report)
{
    assertMessageThread();
    HttpRequest request;
    request.url = site::address (site::releasePagePath);
    request.timeout = environment.releasePageTimeout;
    request.followRedirects = true;
    // A longer page is refused anyway; stop reading it there.
    request.maximumBodySize = HubRelease::largestPage + 1;
    // Never an answer from a cache.
    request.headers = {"Cache-Control: no-cache", "Pragma: no-cache"};
    // A newer check replaces the one in flight, whose answer is then dropped.
    releaseCheck = environment.http.send (std::move (request),
                                          [this, report] (HttpResponse response)
                                          {
                                              auto release = releaseIn (response);
                                              if (! release)
                                              {
                                                  if (report)
                                                      library.message = checkFailed;
                                                  return;
                                              }
                                              auto running = environment.resources.shortVersion();
                                              library.hubRelease = release->newer (running) ? release : std::nullopt;
                                              if (report && ! library.hubRelease.get())
                                                  library.message = upToDate (running);
                                          });
}

void Hub::updateHub()
{
    assertMessageThread();
    const auto& release = library.hubRelease.get();
    if (! release)
        return checkHubRelease (true);
    if (transferMap.contains (HubRelease::transferID))
        return;
    Grant grant{HubRelease::transferID, "installer", release->version, "universal", release->url};
    auto transfer = std::make_shared<Transfer> (static_cast<TransferHost&> (*this), grant, true, std::nullopt);
    transferMap[HubRelease::transferID] = transfer;
    transfer->start();
}
} // namespace tsh
