#pragma once

#include "platform/threads/Failure.h"

#include <curl/curl.h>

#include <optional>

namespace tsh
{
/**
    libcurl, opened when the first request needs it rather than with the program. libcurl and
    the libraries it brings (TLS, Kerberos, LDAP, SSH, …) take several milliseconds to load and
    link, which would otherwise all come before the first window; requests run on worker
    threads, so one of them pays instead. Opened once and kept for the whole run.
*/
struct CurlLibrary
{
    decltype (&curl_easy_init) easyInit = nullptr;
    decltype (&curl_easy_cleanup) easyCleanup = nullptr;
    decltype (&curl_easy_setopt) easySetopt = nullptr;
    decltype (&curl_easy_perform) easyPerform = nullptr;
    decltype (&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype (&curl_easy_strerror) easyStrerror = nullptr;
    decltype (&curl_easy_pause) easyPause = nullptr;
    decltype (&curl_slist_append) slistAppend = nullptr;
    decltype (&curl_slist_free_all) slistFreeAll = nullptr;
    decltype (&curl_multi_init) multiInit = nullptr;
    decltype (&curl_multi_cleanup) multiCleanup = nullptr;
    decltype (&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype (&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype (&curl_multi_perform) multiPerform = nullptr;
    decltype (&curl_multi_poll) multiPoll = nullptr;
    decltype (&curl_multi_wakeup) multiWakeup = nullptr;
    decltype (&curl_multi_info_read) multiInfoRead = nullptr;

    /** Why the library cannot be used, for the user; no value when every function is there and it is initialised. */
    std::optional<Failure> problem;

    bool loaded() const { return ! problem; }
};

/**
    The library, opened and globally initialised on the first call. Any thread may call; a call
    made while another opens the library waits for it.
*/
const CurlLibrary& curlLibrary();
} // namespace tsh
