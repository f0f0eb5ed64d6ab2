// The helper's website data store: all cookies, and the removal of every kind of data.
#include "Helper.h"

namespace tsh::webhelper
{
namespace
{
    // Answers in either case: on failure the event still goes out with its number and no cookies,
    // so the program isn't left waiting.
    void cookiesArrived (GObject* source, GAsyncResult* asyncResult, gpointer data)
    {
        wire::CookiesEvent event;
        // The number travels inside the pointer itself, so nothing is allocated or freed. This
        // relies on a long fitting a pointer, as it does on Linux; a request numbered 4 is
        // answered with 4.
        event.id = reinterpret_cast<long> (data);
        GError* error = nullptr;
        auto* list = webkit_cookie_manager_get_all_cookies_finish (WEBKIT_COOKIE_MANAGER (source), asyncResult, &error);
        if (error != nullptr)
        {
            g_error_free (error);
            return emit (event);
        }
        event.ok = true;
        for (auto* item = list; item != nullptr; item = item->next)
        {
            auto* cookie = static_cast<SoupCookie*> (item->data);
            event.cookies.push_back ({text (soup_cookie_get_name (cookie)), text (soup_cookie_get_value (cookie)),
                                      text (soup_cookie_get_domain (cookie)), text (soup_cookie_get_path (cookie))});
        }
        // Frees the cookies along with the list, so it must follow the loop that copies their
        // text. An empty list is a null pointer, which is fine here.
        g_list_free_full (list, reinterpret_cast<GDestroyNotify> (soup_cookie_free));
        emit (event);
    }

    // The request's number comes back in the pointer, as for cookies, and a failure is reported
    // only as a false flag, without its message.
    void dataCleared (GObject* source, GAsyncResult* asyncResult, gpointer data)
    {
        GError* error = nullptr;
        auto ok = webkit_website_data_manager_clear_finish (WEBKIT_WEBSITE_DATA_MANAGER (source), asyncResult, &error);
        if (error != nullptr)
            g_error_free (error);
        emit (wire::ClearedEvent{reinterpret_cast<long> (data), ok != FALSE});
    }

} // namespace

void listCookies (Helper& helper, const wire::ListCookies& command)
{
    webkit_cookie_manager_get_all_cookies (webkit_website_data_manager_get_cookie_manager (helper.data), nullptr, cookiesArrived,
                                           reinterpret_cast<gpointer> (command.id));
}

void clearData (Helper& helper, const wire::ClearData& command)
{
    // A time span of 0 means no limit by age, so data is removed however old it is.
    webkit_website_data_manager_clear (helper.data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, dataCleared,
                                       reinterpret_cast<gpointer> (command.id));
}
} // namespace tsh::webhelper
