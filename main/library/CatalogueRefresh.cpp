/*
 * Each start() sends one request whose answer ends in answered(), which opens the way for the next
 * start() and hands the document on only when acceptedProducts() takes it. The flag inFlight and
 * the task in request cover the time between the two. A refused answer changes nothing but these.
 */
#include "CatalogueRefresh.h"
#include "platform/threads/MessageThread.h"
#include "records/CatalogueRules.h"

namespace tsh
{
CatalogueRefresh::CatalogueRefresh (HttpClient& client, std::string catalogueUrl, std::chrono::milliseconds requestTimeout,
                                    Accepted onAccepted)
    : http (client)
    , url (std::move (catalogueUrl))
    , timeout (requestTimeout)
    , accepted (std::move (onAccepted))
{
}

void CatalogueRefresh::start()
{
    assertMessageThread();
    if (inFlight)
        return;
    inFlight = true;

    HttpRequest catalogueRequest;
    catalogueRequest.url = url;
    catalogueRequest.timeout = timeout;
    catalogueRequest.followRedirects = false;
    // A longer document is rejected anyway; stop reading it there.
    catalogueRequest.maximumBodySize = maximumCatalogueSize + 1;

    request = http.send (std::move (catalogueRequest), [this] (HttpResponse response) { answered (response); });
}

std::optional<std::vector<Product>> CatalogueRefresh::acceptedProducts (const HttpResponse& response,
                                                                        const std::string& catalogueUrl)
{
    if (response.failure || response.status != 200 || response.finalUrl != catalogueUrl || response.body.empty())
        return std::nullopt;
    return checkCatalogue (response.body).release();
}

void CatalogueRefresh::answered (const HttpResponse& response)
{
    // Cleared before accepted runs, so that a receiver already sees fetching() as false and may
    // call start() again from inside the callback.
    inFlight = false;
    request.reset();

    if (auto products = acceptedProducts (response, url))
        accepted (std::move (*products), response.body);
}
} // namespace tsh
