// tindle-hub-web: the program's web view on WebKitGTK, as a separate process.
//
// It holds web views that are never shown (in an off-screen window) on one persistent website
// data store, and speaks one JSON object per line: commands on standard input, events on standard
// output. It is an adapter only: policy decisions are deferred until the program answers them,
// script results and store answers are passed on as they come, and nothing typed into a page
// (script arguments, form values) is ever written anywhere by this process.
//
// usage: tindle-hub-web --data FOLDER

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{
using nlohmann::json;

/** Writes one event line; the program reads them in order on its message thread. */
void emit (const json& event)
{
    auto line = event.dump (-1, ' ', false, json::error_handler_t::replace);
    line += '\n';
    size_t written = 0;
    while (written < line.size())
    {
        auto n = ::write (STDOUT_FILENO, line.data() + written, line.size() - written);
        if (n <= 0)
            std::exit (0); // the program is gone: nothing is left to serve
        written += static_cast<size_t> (n);
    }
}

std::string text (const char* value)
{
    return value != nullptr ? value : "";
}

/** The warm-up page, whose events are not reported. */
bool blank (const char* uri)
{
    return uri == nullptr || g_strcmp0 (uri, "about:blank") == 0;
}

struct View;

struct Helper
{
    WebKitWebContext* context = nullptr;
    WebKitWebsiteDataManager* data = nullptr;
    std::map<long, std::unique_ptr<View>> views;
    std::map<long, std::pair<long, WebKitPolicyDecision*>> decisions; // id -> (view, decision)
    long nextDecision = 1;
};

Helper helper;

struct View
{
    long id = 0;
    GtkWidget* window = nullptr;
    WebKitWebView* web = nullptr;
    long loadGeneration = 0; // which load a time-out belongs to
    bool committed = false;  // the current load has committed
    bool failed = false;     // the current load has failed (no "finished" follows)
    bool timedOut = false;   // the current load was stopped by its time-out
    bool warming = false;    // a blank page starts the web content process before the first real load; unreported

    ~View()
    {
        // Deferred decisions of this view are refused; the program has forgotten the view.
        for (auto it = helper.decisions.begin(); it != helper.decisions.end();)
        {
            if (it->second.first == id)
            {
                webkit_policy_decision_ignore (it->second.second);
                g_object_unref (it->second.second);
                it = helper.decisions.erase (it);
            }
            else
            {
                ++it;
            }
        }
        if (window != nullptr)
            gtk_widget_destroy (window);
    }
};

View* viewFor (WebKitWebView* web)
{
    for (auto& [id, view] : helper.views)
        if (view->web == web)
            return view.get();
    return nullptr;
}

std::optional<std::string> header (WebKitURIResponse* response, const char* name)
{
    auto* headers = webkit_uri_response_get_http_headers (response);
    if (headers == nullptr)
        return std::nullopt;
    if (auto* value = soup_message_headers_get_one (headers, name))
        return std::string (value);
    return std::nullopt;
}

gboolean decidePolicy (WebKitWebView* web, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    auto* view = viewFor (web);
    if (view == nullptr)
    {
        webkit_policy_decision_ignore (decision);
        return TRUE;
    }
    if (view->warming && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    {
        auto* action = webkit_navigation_policy_decision_get_navigation_action (WEBKIT_NAVIGATION_POLICY_DECISION (decision));
        if (blank (webkit_uri_request_get_uri (webkit_navigation_action_get_request (action))))
        {
            webkit_policy_decision_use (decision);
            return TRUE;
        }
    }

    auto id = helper.nextDecision++;
    json event = {{"view", view->id}, {"decision", id}};

    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    {
        auto* responseDecision = WEBKIT_RESPONSE_POLICY_DECISION (decision);
        auto* response = webkit_response_policy_decision_get_response (responseDecision);
        auto uri = text (webkit_uri_response_get_uri (response));
        auto status = webkit_uri_response_get_status_code (response);
        event["event"] = "response";
        event["url"] = uri;
        event["http"] = g_str_has_prefix (uri.c_str(), "http:") || g_str_has_prefix (uri.c_str(), "https:");
        event["status"] = status;
        event["disposition"] = header (response, "Content-Disposition").value_or ("");
        event["mainFrame"] = webkit_response_policy_decision_is_main_frame_main_resource (responseDecision) != FALSE;
        event["canShow"] = webkit_response_policy_decision_is_mime_type_supported (responseDecision) != FALSE;
    }
    else
    {
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION (decision);
        auto* action = webkit_navigation_policy_decision_get_navigation_action (navigation);
        auto* request = webkit_navigation_action_get_request (action);
        event["event"] = "action";
        event["url"] = text (webkit_uri_request_get_uri (request));
        event["newWindow"] = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        // WebKitGTK does not tell a link's download attribute apart; such links arrive as plain
        // navigations and their answers turn them into downloads where the rules say so.
        event["download"] = false;
    }

    helper.decisions[id] = {view->id, WEBKIT_POLICY_DECISION (g_object_ref (decision))};
    emit (event);
    return TRUE;
}

void answerDecision (const json& command)
{
    auto found = helper.decisions.find (command.value ("decision", 0L));
    if (found == helper.decisions.end())
        return;
    auto [viewId, decision] = found->second;
    helper.decisions.erase (found);

    auto answer = command.value ("answer", std::string ("cancel"));
    if (answer == "allow")
        webkit_policy_decision_use (decision);
    else if (answer == "download")
        webkit_policy_decision_download (decision);
    else
        webkit_policy_decision_ignore (decision);
    g_object_unref (decision);
}

void loadChanged (WebKitWebView* web, WebKitLoadEvent event, gpointer)
{
    auto* view = viewFor (web);
    if (view == nullptr)
        return;
    if (view->warming && blank (webkit_web_view_get_uri (web)))
    {
        view->warming = event != WEBKIT_LOAD_FINISHED;
        return;
    }
    view->warming = false; // a real load has begun
    switch (event)
    {
        case WEBKIT_LOAD_STARTED:
            view->committed = false;
            view->failed = false;
            break;
        case WEBKIT_LOAD_REDIRECTED:
            break;
        case WEBKIT_LOAD_COMMITTED:
            view->committed = true;
            break;
        case WEBKIT_LOAD_FINISHED:
            ++view->loadGeneration; // a pending time-out no longer applies
            if (! view->failed)
                emit ({{"event", "finished"}, {"view", view->id}, {"url", text (webkit_web_view_get_uri (web))}});
            break;
    }
}

gboolean loadFailed (WebKitWebView* web, WebKitLoadEvent event, gchar* uri, GError* error, gpointer)
{
    auto* view = viewFor (web);
    if (view == nullptr)
        return TRUE;
    if (view->warming && blank (uri))
    {
        view->warming = false;
        return TRUE;
    }
    view->failed = true;
    if (view->timedOut)
        return TRUE; // already reported as a time-out
    emit ({{"event", "failed"},
           {"view", view->id},
           {"provisional", event != WEBKIT_LOAD_COMMITTED && ! view->committed},
           {"domain", text (g_quark_to_string (error->domain))},
           {"code", error->code},
           {"url", text (uri)}});
    return TRUE;
}

void uriChanged (WebKitWebView* web, GParamSpec*, gpointer)
{
    if (auto* view = viewFor (web); view != nullptr && ! (view->warming && blank (webkit_web_view_get_uri (web))))
        emit ({{"event", "uri"}, {"view", view->id}, {"url", text (webkit_web_view_get_uri (web))}});
}

void processTerminated (WebKitWebView* web, WebKitWebProcessTerminationReason reason, gpointer)
{
    if (auto* view = viewFor (web))
        emit ({{"event", "terminated"}, {"view", view->id}, {"reason", static_cast<int> (reason)}});
}

GtkWidget* createWindow (WebKitWebView*, WebKitNavigationAction*, gpointer)
{
    // New windows are never opened: the new-window policy decision has told the program already.
    return nullptr;
}

gboolean refuseDialog (WebKitWebView*, WebKitScriptDialog*, gpointer)
{
    return TRUE; // nobody sees the view: alert, confirm and prompt are answered with their defaults
}

void newView (long id)
{
    helper.views.erase (id);
    auto view = std::make_unique<View>();
    view->id = id;
    view->web = WEBKIT_WEB_VIEW (g_object_new (WEBKIT_TYPE_WEB_VIEW, "web-context", helper.context, nullptr));
    auto* settings = webkit_web_view_get_settings (view->web);
    webkit_settings_set_enable_developer_extras (settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically (settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout (settings, FALSE);

    // Off-screen: realised and laid out like a shown view, but never on the display.
    view->window = gtk_offscreen_window_new();
    gtk_window_set_default_size (GTK_WINDOW (view->window), 1000, 720);
    gtk_container_add (GTK_CONTAINER (view->window), GTK_WIDGET (view->web));
    gtk_widget_show_all (view->window);

    g_signal_connect (view->web, "decide-policy", G_CALLBACK (decidePolicy), nullptr);
    g_signal_connect (view->web, "load-changed", G_CALLBACK (loadChanged), nullptr);
    g_signal_connect (view->web, "load-failed", G_CALLBACK (loadFailed), nullptr);
    g_signal_connect (view->web, "notify::uri", G_CALLBACK (uriChanged), nullptr);
    g_signal_connect (view->web, "web-process-terminated", G_CALLBACK (processTerminated), nullptr);
    g_signal_connect (view->web, "create", G_CALLBACK (createWindow), nullptr);
    g_signal_connect (view->web, "script-dialog", G_CALLBACK (refuseDialog), nullptr);
    view->warming = true;
    webkit_web_view_load_html (view->web, "", "about:blank");
    helper.views[id] = std::move (view);
}

View* existingView (const json& command)
{
    auto found = helper.views.find (command.value ("view", 0L));
    return found != helper.views.end() ? found->second.get() : nullptr;
}

struct TimeOut
{
    long view;
    long generation;
};

gboolean loadTimedOut (gpointer data)
{
    std::unique_ptr<TimeOut> timeOut (static_cast<TimeOut*> (data));
    auto found = helper.views.find (timeOut->view);
    if (found == helper.views.end())
        return G_SOURCE_REMOVE;
    auto& view = *found->second;
    if (view.loadGeneration != timeOut->generation || ! webkit_web_view_is_loading (view.web))
        return G_SOURCE_REMOVE;

    view.timedOut = true;
    emit ({{"event", "failed"},
           {"view", view.id},
           {"provisional", ! view.committed},
           {"domain", "tindle-hub-web"},
           {"code", 1}, // timed out
           {"url", text (webkit_web_view_get_uri (view.web))}});
    webkit_web_view_stop_loading (view.web);
    return G_SOURCE_REMOVE;
}

void load (View& view, const json& command)
{
    auto url = command.value ("url", std::string());
    auto* request = webkit_uri_request_new (url.c_str());
    if (command.value ("cache", std::string()) == "reload")
    {
        // Ignore locally cached data: revalidate everything with the site.
        if (auto* headers = webkit_uri_request_get_http_headers (request))
        {
            soup_message_headers_replace (headers, "Cache-Control", "no-cache");
            soup_message_headers_replace (headers, "Pragma", "no-cache");
        }
    }
    ++view.loadGeneration;
    view.timedOut = false;
    view.committed = false;
    view.failed = false;
    webkit_web_view_load_request (view.web, request);
    g_object_unref (request);

    auto timeout = command.value ("timeout", 60'000L);
    if (timeout > 0)
        g_timeout_add (static_cast<guint> (timeout), loadTimedOut, new TimeOut{view.id, view.loadGeneration});
}

struct ScriptCall
{
    long view;
    long id;
};

json scriptValue (JSCValue* value)
{
    if (value == nullptr || jsc_value_is_undefined (value))
        return {{"ok", true}, {"type", "undefined"}};
    if (jsc_value_is_string (value))
    {
        auto* chars = jsc_value_to_string (value);
        json result = {{"ok", true}, {"type", "string"}, {"value", text (chars)}};
        g_free (chars);
        return result;
    }
    auto* encoded = jsc_value_to_json (value, 0);
    json result = {{"ok", true}, {"type", "json"}};
    result["value"] = encoded != nullptr ? json::parse (encoded, nullptr, false) : json();
    g_free (encoded);
    return result;
}

/** Reports a script's value or error for a view that still exists; takes ownership of both. */
void reportScriptResult (const ScriptCall& call, JSCValue* value, GError* error)
{
    json event;
    if (error != nullptr)
    {
        event = {{"ok", false}, {"error", text (error->message)}};
        g_error_free (error);
    }
    else
    {
        event = scriptValue (value);
    }
    if (value != nullptr)
        g_object_unref (value);
    if (helper.views.count (call.view) == 0)
        return;
    event["event"] = "result";
    event["view"] = call.view;
    event["id"] = call.id;
    emit (event);
}

void scriptFinished (GObject* source, GAsyncResult* asyncResult, gpointer data)
{
    std::unique_ptr<ScriptCall> call (static_cast<ScriptCall*> (data));
    GError* error = nullptr;
    auto* value = webkit_web_view_evaluate_javascript_finish (WEBKIT_WEB_VIEW (source), asyncResult, &error);
    reportScriptResult (*call, value, error);
}

void asyncCallFinished (GObject* source, GAsyncResult* asyncResult, gpointer data)
{
    std::unique_ptr<ScriptCall> call (static_cast<ScriptCall*> (data));
    GError* error = nullptr;
    auto* value = webkit_web_view_call_async_javascript_function_finish (WEBKIT_WEB_VIEW (source), asyncResult, &error);
    reportScriptResult (*call, value, error);
}

/** Named arguments as WebKit takes them: text, numbers; Booleans as 0 or 1 (it refuses Booleans). */
GVariant* argumentsVariant (const json& arguments)
{
    GVariantBuilder builder;
    g_variant_builder_init (&builder, G_VARIANT_TYPE ("a{sv}"));
    if (arguments.is_object())
    {
        for (auto& [name, value] : arguments.items())
        {
            GVariant* variant = nullptr;
            if (value.is_string())
                variant = g_variant_new_string (value.get_ref<const std::string&>().c_str());
            else if (value.is_boolean())
                variant = g_variant_new_int32 (value.get<bool>() ? 1 : 0);
            else if (value.is_number_integer())
                variant = g_variant_new_int64 (value.get<long>());
            else if (value.is_number())
                variant = g_variant_new_double (value.get<double>());
            else
                variant = g_variant_new_string (value.dump().c_str());
            g_variant_builder_add (&builder, "{sv}", name.c_str(), variant);
        }
    }
    return g_variant_builder_end (&builder);
}

void cookiesArrived (GObject* source, GAsyncResult* asyncResult, gpointer data)
{
    auto id = reinterpret_cast<long> (data);
    GError* error = nullptr;
    auto* list = webkit_cookie_manager_get_all_cookies_finish (WEBKIT_COOKIE_MANAGER (source), asyncResult, &error);
    json event = {{"event", "cookies"}, {"id", id}};
    if (error != nullptr)
    {
        event["ok"] = false;
        g_error_free (error);
    }
    else
    {
        event["ok"] = true;
        auto cookies = json::array();
        for (auto* item = list; item != nullptr; item = item->next)
        {
            auto* cookie = static_cast<SoupCookie*> (item->data);
            cookies.push_back ({{"name", text (soup_cookie_get_name (cookie))},
                                {"value", text (soup_cookie_get_value (cookie))},
                                {"domain", text (soup_cookie_get_domain (cookie))},
                                {"path", text (soup_cookie_get_path (cookie))}});
        }
        g_list_free_full (list, reinterpret_cast<GDestroyNotify> (soup_cookie_free));
        event["cookies"] = std::move (cookies);
    }
    emit (event);
}

void dataCleared (GObject* source, GAsyncResult* asyncResult, gpointer data)
{
    auto id = reinterpret_cast<long> (data);
    GError* error = nullptr;
    auto ok = webkit_website_data_manager_clear_finish (WEBKIT_WEBSITE_DATA_MANAGER (source), asyncResult, &error);
    if (error != nullptr)
        g_error_free (error);
    emit ({{"event", "cleared"}, {"id", id}, {"ok", ok != FALSE}});
}

void downloadStarted (WebKitWebContext*, WebKitDownload* download, gpointer)
{
    // Navigations answered "download" are not adopted by the program: nothing is written.
    webkit_download_cancel (download);
}

void handle (const json& command)
{
    auto op = command.value ("op", std::string());
    if (op == "new")
    {
        newView (command.value ("view", 0L));
        return;
    }
    if (op == "close")
    {
        helper.views.erase (command.value ("view", 0L));
        return;
    }
    if (op == "policy")
    {
        answerDecision (command);
        return;
    }
    if (op == "cookies")
    {
        auto* cookies = webkit_website_data_manager_get_cookie_manager (helper.data);
        webkit_cookie_manager_get_all_cookies (cookies, nullptr, cookiesArrived,
                                               reinterpret_cast<gpointer> (command.value ("id", 0L)));
        return;
    }
    if (op == "clear")
    {
        webkit_website_data_manager_clear (helper.data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, dataCleared,
                                           reinterpret_cast<gpointer> (command.value ("id", 0L)));
        return;
    }
    if (op == "quit")
    {
        gtk_main_quit();
        return;
    }

    auto* view = existingView (command);
    if (view == nullptr)
        return;
    if (op == "load")
    {
        load (*view, command);
    }
    else if (op == "stop")
    {
        ++view->loadGeneration;
        webkit_web_view_stop_loading (view->web);
    }
    else if (op == "evaluate")
    {
        auto script = command.value ("script", std::string());
        webkit_web_view_evaluate_javascript (view->web, script.c_str(), static_cast<gssize> (script.size()), nullptr, nullptr,
                                             nullptr, scriptFinished, new ScriptCall{view->id, command.value ("id", 0L)});
    }
    else if (op == "call")
    {
        auto body = command.value ("body", std::string());
        auto world = command.value ("world", std::string ("tindle-hub"));
        webkit_web_view_call_async_javascript_function (view->web, body.c_str(), static_cast<gssize> (body.size()),
                                                        argumentsVariant (command.value ("arguments", json::object())),
                                                        world.c_str(), nullptr, nullptr, asyncCallFinished,
                                                        new ScriptCall{view->id, command.value ("id", 0L)});
    }
}

std::string pending;

gboolean inputReady (GIOChannel*, GIOCondition, gpointer)
{
    char buffer[65536];
    auto n = ::read (STDIN_FILENO, buffer, sizeof (buffer));
    if (n <= 0)
    {
        gtk_main_quit(); // the program closed the pipe: end with it
        return G_SOURCE_REMOVE;
    }
    pending.append (buffer, static_cast<size_t> (n));
    size_t start = 0;
    for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n', start))
    {
        auto command =
            json::parse (pending.begin() + static_cast<long> (start), pending.begin() + static_cast<long> (end), nullptr, false);
        start = end + 1;
        if (command.is_object())
            handle (command);
    }
    pending.erase (0, start);
    return G_SOURCE_CONTINUE;
}
} // namespace

int main (int argc, char** argv)
{
    std::string folder;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string (argv[i]) == "--data")
            folder = argv[i + 1];
    if (folder.empty())
    {
        std::cerr << "usage: tindle-hub-web --data FOLDER\n";
        return 2;
    }
    if (! gtk_init_check (&argc, &argv))
    {
        std::cerr << "tindle-hub-web: no display\n";
        return 3;
    }

    auto dataFolder = folder + "/data";
    auto cacheFolder = folder + "/cache";
    helper.data = webkit_website_data_manager_new ("base-data-directory", dataFolder.c_str(), "base-cache-directory",
                                                   cacheFolder.c_str(), nullptr);
    helper.context = webkit_web_context_new_with_website_data_manager (helper.data);
    auto cookieFile = folder + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage (webkit_website_data_manager_get_cookie_manager (helper.data),
                                                  cookieFile.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_cookie_manager_set_accept_policy (webkit_website_data_manager_get_cookie_manager (helper.data),
                                             WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
    g_signal_connect (helper.context, "download-started", G_CALLBACK (downloadStarted), nullptr);

    auto* channel = g_io_channel_unix_new (STDIN_FILENO);
    g_io_add_watch (channel, static_cast<GIOCondition> (G_IO_IN | G_IO_HUP | G_IO_ERR), inputReady, nullptr);

    emit ({{"event", "ready"}});
    gtk_main();

    helper.views.clear();
    return 0;
}
