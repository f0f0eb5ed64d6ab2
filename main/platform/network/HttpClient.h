#pragma once

#include "platform/threads/Failure.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tsh
{
struct HttpRequest
{
    std::string url;
    std::chrono::milliseconds timeout{60'000};
    /** Redirects are never followed unless a caller asks; a redirect answer is then reported as it came. */
    bool followRedirects = false;
    std::vector<std::string> headers; // "Name: value"
    /** A longer body ends the request with an error instead of filling memory. */
    std::optional<size_t> maximumBodySize;
};

struct HttpResponse
{
    long status = 0;              // 0 when no HTTP answer arrived
    std::string finalUrl;         // the address the answer came from
    std::string redirectLocation; // the Location of a redirect answer that was not followed
    std::string contentType;
    std::string body;
    std::optional<Failure> failure; // the transport failed (time-out, TLS, connection); no value when it did not
    bool timedOut = false;
};

/** A request in flight. Destroying or cancelling it drops its answer. */
class HttpTask
{
public:
    virtual ~HttpTask() = default;
    virtual void cancel() = 0;
};

/**
    Plain HTTPS requests (catalogue, release page, sign-out). Each request runs on a worker thread;
    its completion is delivered on the message thread. TLS is always verified against the system's
    certificate store.
*/
class HttpClient
{
public:
    using Completion = std::function<void (HttpResponse)>;

    virtual ~HttpClient() = default;
    virtual std::unique_ptr<HttpTask> send (HttpRequest, Completion onMessageThread) = 0;
};

/** The libcurl client used by the program. */
std::unique_ptr<HttpClient> makeCurlHttpClient();
} // namespace tsh
