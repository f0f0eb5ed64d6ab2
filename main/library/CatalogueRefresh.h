#pragma once

#include "platform/network/HttpClient.h"
#include "records/Product.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tsh
{
/**
    Fetches the remote catalogue, one request at a time. Failures are silent, as for every
    background refresh: the next refresh tries again. Message thread only.
*/
class CatalogueRefresh
{
public:
    /** Receives an accepted answer on the message thread: its products and its bytes, unchanged. */
    using Accepted = std::function<void (std::vector<Product>, const std::string& document)>;

    CatalogueRefresh (HttpClient&, std::string catalogueUrl, std::chrono::milliseconds timeout, Accepted);

    /** Starts a request and returns at once; does nothing while one is in flight. */
    void start();

    /** True from start() until the request's answer arrived, whatever it was. */
    bool fetching() const { return inFlight; }

    /**
        The products of an answer the library may take: status exactly 200 from the catalogue's own
        address (a redirect is never followed), a body, and a document that passes the catalogue's
        rules. No value for anything else.
    */
    static std::optional<std::vector<Product>> acceptedProducts (const HttpResponse&, const std::string& catalogueUrl);

private:
    void answered (const HttpResponse&);

    HttpClient& http;
    std::string url;
    std::chrono::milliseconds timeout;
    Accepted accepted;
    bool inFlight = false;
    std::unique_ptr<HttpTask> request; // destroyed with this object, which drops a late answer
};
} // namespace tsh
