/*
 * Sets up a libcurl easy handle with the options the program's requests share, owns its header
 * list and error buffer, and words its failures.
 */
#include "CurlHandle.h"

namespace tsh
{
CurlHandle::CurlHandle (const std::string& url, const std::vector<std::string>& headerFields)
{
    const auto& libcurl = curlLibrary();
    easy = libcurl.easyInit();
    // With no handle, the header list stays null too, so the destructor has nothing to free.
    if (easy == nullptr)
        return;
    for (const auto& field : headerFields)
        headers = libcurl.slistAppend (headers, field.c_str());

    set (CURLOPT_URL, url.c_str());
    set (CURLOPT_PROTOCOLS_STR, "http,https");
    set (CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set (CURLOPT_FOLLOWLOCATION, 0L);
    set (CURLOPT_MAXREDIRS, 16L);
    set (CURLOPT_NOSIGNAL, 1L);
    set (CURLOPT_SSL_VERIFYPEER, 1L);
    set (CURLOPT_SSL_VERIFYHOST, 2L);
    set (CURLOPT_HTTPHEADER, headers);
    set (CURLOPT_ERRORBUFFER, errorText);
}

CurlHandle::~CurlHandle()
{
    const auto& libcurl = curlLibrary();
    // The handle still refers to the header list, which libcurl does not copy, so the list is
    // freed after it.
    if (easy != nullptr)
        libcurl.easyCleanup (easy);
    if (headers != nullptr)
        libcurl.slistFreeAll (headers);
}

void CurlHandle::followRedirects() const
{
    set (CURLOPT_FOLLOWLOCATION, 1L);
}

Failure CurlHandle::failure (CURLcode result) const
{
    return {errorText[0] != '\0' ? std::string (errorText) : std::string (curlLibrary().easyStrerror (result))};
}
} // namespace tsh
