#pragma once

#include "CurlLibrary.h"

#include <string>
#include <vector>

namespace tsh
{
/**
    One libcurl easy handle, set up as every request of the program is: HTTP and HTTPS only, TLS
    verified against the system's certificate store (peer and host name), redirects not followed
    unless a caller asks and then only to HTTPS and at most 16 of them, no signals, the given header fields, and an error
    buffer. Nothing here or in a caller turns the verification off. The library must be loaded.
*/
class CurlHandle
{
public:
    /** What a request says when libcurl gives no handle. */
    static constexpr const char* cannotStart = "The network library could not start a request.";

    CurlHandle (const std::string& url, const std::vector<std::string>& headerFields);
    ~CurlHandle();

    CurlHandle (const CurlHandle&) = delete;
    CurlHandle& operator= (const CurlHandle&) = delete;

    /** False when libcurl could not make a handle; nothing else may be called then. */
    explicit operator bool() const { return easy != nullptr; }

    CURL* get() const { return easy; }

    /** Sets an option of the caller's own: its time-outs, callbacks and buffers. */
    template <typename Value>
    void set (CURLoption option, Value value) const
    {
        curlLibrary().easySetopt (easy, option, value);
    }

    /** Lets libcurl follow redirects itself, within the limits above. */
    void followRedirects() const;

    /** The words for a failed transfer: libcurl's error buffer, else its text for the code. */
    Failure failure (CURLcode) const;

private:
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
};
} // namespace tsh
