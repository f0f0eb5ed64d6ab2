/*
 * Loads libcurl at run time and fills a table with the functions the program calls. The first call
 * of curlLibrary() runs open(), which finds the library, looks up each function and initialises
 * libcurl; later calls return the same table. A failure at any of these steps is kept in the table
 * as its problem, and the loading is not tried again.
 */
#include "CurlLibrary.h"

#include <dlfcn.h>

namespace tsh
{
namespace
{
    // libcurl's soname has been 4 since 2006; it is the library the program is built against.
    constexpr const char* soname = "libcurl.so.4";

    /** Looks one function up; the first one missing is the problem. */
    template <typename Function>
    void find (void* handle, const char* name, Function& function, std::optional<Failure>& problem)
    {
        // The lookups go on after a miss, but a later one does not replace the problem: with both
        // curl_multi_poll and curl_multi_wakeup absent, the message names curl_multi_poll, which
        // is looked up first.
        function = reinterpret_cast<Function> (::dlsym (handle, name));
        if (function == nullptr && ! problem)
            problem = Failure{std::string ("The network library has no ") + name + "."};
    }

    CurlLibrary open()
    {
        CurlLibrary library;
        // Never closed: the functions stay in use until the program ends.
        void* handle = ::dlopen (soname, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            // dlerror() may return null, from which no string can be built, so the library's name
            // takes its place.
            const char* reason = ::dlerror();
            library.problem =
                Failure{std::string ("The network library could not be loaded: ") + (reason != nullptr ? reason : soname)};
            return library;
        }

        auto& problem = library.problem;
        decltype (&curl_global_init) globalInit = nullptr;
        find (handle, "curl_global_init", globalInit, problem);
        find (handle, "curl_easy_init", library.easyInit, problem);
        find (handle, "curl_easy_cleanup", library.easyCleanup, problem);
        find (handle, "curl_easy_setopt", library.easySetopt, problem);
        find (handle, "curl_easy_perform", library.easyPerform, problem);
        find (handle, "curl_easy_getinfo", library.easyGetinfo, problem);
        find (handle, "curl_easy_strerror", library.easyStrerror, problem);
        find (handle, "curl_easy_pause", library.easyPause, problem);
        find (handle, "curl_slist_append", library.slistAppend, problem);
        find (handle, "curl_slist_free_all", library.slistFreeAll, problem);
        find (handle, "curl_multi_init", library.multiInit, problem);
        find (handle, "curl_multi_cleanup", library.multiCleanup, problem);
        find (handle, "curl_multi_add_handle", library.multiAddHandle, problem);
        find (handle, "curl_multi_remove_handle", library.multiRemoveHandle, problem);
        find (handle, "curl_multi_perform", library.multiPerform, problem);
        find (handle, "curl_multi_poll", library.multiPoll, problem);
        find (handle, "curl_multi_wakeup", library.multiWakeup, problem);
        find (handle, "curl_multi_info_read", library.multiInfoRead, problem);
        // The check of the problem comes first because globalInit is null when its lookup failed.
        // Global initialisation has to precede the use of the other functions.
        if (! problem && globalInit (CURL_GLOBAL_DEFAULT) != CURLE_OK)
            problem = Failure{"The network library could not start."};
        return library;
    }
} // namespace

const CurlLibrary& curlLibrary()
{
    // Initialised once, thread-safely; read-only afterwards.
    static const CurlLibrary library = open();
    return library;
}
} // namespace tsh
