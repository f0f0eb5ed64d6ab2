// The helper's views: made off screen, loaded, stopped. Every policy decision waits for the
// program's answer; every load, failure and address change is reported as it happens.
#include "Helper.h"

#include <optional>

namespace tsh::webhelper
{
namespace
{
    /** The warm-up page, whose events are not reported. */
    bool blank (const char* uri)
    {
        // A null address counts as blank too, so a view that has no address yet is treated like
        // the warm-up page.
        return uri == nullptr || g_strcmp0 (uri, "about:blank") == 0;
    }

    // Gives nullopt both when the response carries no HTTP headers at all and when the named
    // header is absent. The value is copied, because the header table keeps ownership of the
    // returned characters.
    std::optional<std::string> header (WebKitURIResponse* response, const char* name)
    {
        auto* headers = webkit_uri_response_get_http_headers (response);
        if (headers == nullptr)
            return std::nullopt;
        if (auto* value = soup_message_headers_get_one (headers, name))
            return std::string (value);
        return std::nullopt;
    }

    // Fills in what the response itself can tell; decidePolicy adds the view and decision numbers
    // before sending it.
    wire::ResponseEvent responseEvent (WebKitResponsePolicyDecision* decision)
    {
        auto* response = webkit_response_policy_decision_get_response (decision);
        auto uri = text (webkit_uri_response_get_uri (response));
        wire::ResponseEvent event;
        event.url = uri;
        event.http = g_str_has_prefix (uri.c_str(), "http:") || g_str_has_prefix (uri.c_str(), "https:");
        event.status = webkit_uri_response_get_status_code (response);
        // An absent header and an empty one look the same to the program: both arrive as an empty
        // string.
        event.disposition = header (response, "Content-Disposition").value_or ("");
        event.mainFrame = webkit_response_policy_decision_is_main_frame_main_resource (decision) != FALSE;
        event.canShow = webkit_response_policy_decision_is_mime_type_supported (decision) != FALSE;
        return event;
    }

    // Returning TRUE tells WebKit that the decision is handled here. If it was neither used nor
    // ignored by then, it stays open as long as a reference is held, and the load waits until
    // answerDecision or ~View settles it.
    gboolean decidePolicy (WebKitWebView* web, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
    {
        auto& helper = *static_cast<Helper*> (data);
        auto* view = helper.viewFor (web);
        if (view == nullptr)
        {
            // No view means nobody could answer, so the decision is refused at once instead of
            // being left waiting.
            webkit_policy_decision_ignore (decision);
            return TRUE;
        }

        WebKitURIRequest* request = nullptr;
        // A response decision has no navigation action, so the request stays null for it; that
        // branch returns below before the request is used.
        if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        {
            auto* action = webkit_navigation_policy_decision_get_navigation_action (WEBKIT_NAVIGATION_POLICY_DECISION (decision));
            request = webkit_navigation_action_get_request (action);
            // The helper's own first load passes without asking. Once warming is over, a
            // navigation to about:blank is put to the program like any other.
            if (view->warming && blank (webkit_uri_request_get_uri (request)))
            {
                webkit_policy_decision_use (decision);
                return TRUE;
            }
        }

        auto id = helper.nextDecision++;
        // The table entry owns this extra reference. Whoever removes the entry must settle the
        // decision and then release it, as answerDecision and ~View do.
        helper.decisions[id] = {view->id, WEBKIT_POLICY_DECISION (g_object_ref (decision))};

        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        {
            auto event = responseEvent (WEBKIT_RESPONSE_POLICY_DECISION (decision));
            event.view = view->id;
            event.decision = id;
            emit (event);
            return TRUE;
        }

        wire::ActionEvent event;
        event.view = view->id;
        event.decision = id;
        event.url = text (webkit_uri_request_get_uri (request));
        event.newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        // WebKitGTK does not tell a link's download attribute apart; such links arrive as plain
        // navigations and their answers turn them into downloads where the rules say so.
        event.download = false;
        if (event.newWindow)
        {
            // Only the latest new-window action is remembered; a later one replaces both number
            // and request, and a loadAction naming the earlier number then does nothing.
            view->newWindowDecision = id;
            // Held apart from the decision, whose reference is released on answering, so that the
            // request can still be loaded after the program has refused the window.
            view->newWindowRequest = Ref<WebKitURIRequest> (WEBKIT_URI_REQUEST (g_object_ref (request)));
        }
        emit (event);
        return TRUE;
    }

    void loadChanged (WebKitWebView* web, WebKitLoadEvent event, gpointer data)
    {
        auto* view = static_cast<Helper*> (data)->viewFor (web);
        if (view == nullptr)
            return;
        if (view->warming && blank (webkit_web_view_get_uri (web)))
        {
            // Stays true through the start and commit of the warm-up page and drops when it
            // finishes.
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
                // WebKit sends the finished signal after a failure as well; the flag set in
                // loadFailed keeps one load from being reported as both failed and finished.
                if (! view->failed)
                    emit (wire::FinishedEvent{view->id, text (webkit_web_view_get_uri (web))});
                break;
        }
    }

    // Returning TRUE on each path keeps WebKit from showing its own error page in the view.
    gboolean loadFailed (WebKitWebView* web, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data)
    {
        auto* view = static_cast<Helper*> (data)->viewFor (web);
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
        // The second field is true while nothing of the load has been committed, so the program
        // can tell a page that never arrived from one that broke off partway.
        emit (wire::FailedEvent{view->id,
                                event != WEBKIT_LOAD_COMMITTED && ! view->committed,
                                {text (g_quark_to_string (error->domain)), error->code},
                                text (uri)});
        return TRUE;
    }

    void uriChanged (WebKitWebView* web, GParamSpec*, gpointer data)
    {
        auto* view = static_cast<Helper*> (data)->viewFor (web);
        if (view != nullptr && ! (view->warming && blank (webkit_web_view_get_uri (web))))
            emit (wire::AddressEvent{view->id, text (webkit_web_view_get_uri (web))});
    }

    void processTerminated (WebKitWebView* web, WebKitWebProcessTerminationReason reason, gpointer data)
    {
        if (auto* view = static_cast<Helper*> (data)->viewFor (web))
            emit (wire::TerminatedEvent{view->id, static_cast<int> (reason)});
    }

    GtkWidget* createWindow (WebKitWebView*, WebKitNavigationAction*, gpointer)
    {
        // New windows are never opened: the new-window policy decision has told the program already,
        // and the program may have the action's request loaded in the same view.
        return nullptr;
    }

    gboolean refuseDialog (WebKitWebView*, WebKitScriptDialog*, gpointer)
    {
        return TRUE; // nobody sees the view: alert, confirm and prompt are answered with their defaults
    }

    // What a timer needs to recognise its load later. It holds the view's number and not a
    // pointer, since the view may be closed before the timer fires.
    struct TimeOut
    {
        Helper& helper;
        long view;
        long generation;
    };

    gboolean loadTimedOut (gpointer data)
    {
        // Takes ownership back from the raw pointer given to g_timeout_add. Each path returns
        // G_SOURCE_REMOVE, so the timer fires once and this is freed once.
        std::unique_ptr<TimeOut> timeOut (static_cast<TimeOut*> (data));
        auto* view = timeOut->helper.existingView (timeOut->view);
        // A timer set for generation 5 does nothing once the load finishes, is stopped or is
        // followed by another, as each of these moves the view on to 6.
        if (view == nullptr || view->loadGeneration != timeOut->generation || ! webkit_web_view_is_loading (view->web))
            return G_SOURCE_REMOVE;

        // Must be set before the stop below: stopping makes WebKit signal a failure, which
        // loadFailed would otherwise report a second time.
        view->timedOut = true;
        emit (wire::FailedEvent{view->id, ! view->committed, tsh::NavigationErrors::timedOut,
                                text (webkit_web_view_get_uri (view->web))});
        webkit_web_view_stop_loading (view->web);
        return G_SOURCE_REMOVE;
    }

    /** Starts a request in the view; a load that outlives the time-out is reported failed and stopped. */
    void startLoad (View& view, WebKitURIRequest* request, long timeout)
    {
        // Disarms the timer of an earlier load in this view. The state is reset before the request
        // goes out, so signals from the new load find it fresh.
        ++view.loadGeneration;
        view.timedOut = false;
        view.committed = false;
        view.failed = false;
        webkit_web_view_load_request (view.web, request);
        // The time-out is in milliseconds; zero or less means the load may take as long as it
        // likes.
        if (timeout > 0)
            g_timeout_add (static_cast<guint> (timeout), loadTimedOut, new TimeOut{view.helper, view.id, view.loadGeneration});
    }

} // namespace

View::~View()
{
    // Deferred decisions of this view are refused; the program has forgotten the view.
    for (auto it = helper.decisions.begin(); it != helper.decisions.end();)
    {
        // The table is shared by all views, so only entries with this view's number are settled.
        // Taking the iterator that erase returns keeps the walk valid.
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

void answerDecision (Helper& helper, const wire::Answer& command)
{
    auto found = helper.decisions.find (command.decision);
    // The number is unknown when the decision was already answered or its view has been closed;
    // such a late answer is dropped.
    if (found == helper.decisions.end())
        return;
    // Copies the entry before it is erased. The table's reference passes to this function, which
    // releases it at the end.
    auto [viewId, decision] = found->second;
    helper.decisions.erase (found);

    switch (command.answer)
    {
        case tsh::NavigationPolicy::allow:
            webkit_policy_decision_use (decision);
            break;
        case tsh::NavigationPolicy::download:
            // The transfer this begins is cancelled by downloadStarted in WebHelper.cpp.
            webkit_policy_decision_download (decision);
            break;
        case tsh::NavigationPolicy::cancel:
            webkit_policy_decision_ignore (decision);
            break;
    }
    g_object_unref (decision);
}

void newView (Helper& helper, long id)
{
    // An old view with this number goes first. Were it replaced only at the end, its destructor
    // would also refuse decisions the new view had already deferred under the same number.
    helper.views.erase (id);
    auto view = std::make_unique<View> (helper, id);
    view->web = WEBKIT_WEB_VIEW (g_object_new (WEBKIT_TYPE_WEB_VIEW, "web-context", helper.context, nullptr));
    auto* settings = webkit_web_view_get_settings (view->web);
    webkit_settings_set_enable_developer_extras (settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically (settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout (settings, FALSE);
    // Never on the display: compositing on the GPU (here Mesa's software renderer and LLVM in
    // the web content process) would cost memory for nothing.
    webkit_settings_set_hardware_acceleration_policy (settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    // Off-screen: realised and laid out like a shown view, but never on the display.
    view->window = gtk_offscreen_window_new();
    gtk_window_set_default_size (GTK_WINDOW (view->window), 1000, 720);
    // The container takes over the web view's floating reference, so destroying the window in
    // ~View takes the web view with it.
    gtk_container_add (GTK_CONTAINER (view->window), GTK_WIDGET (view->web));
    gtk_widget_show_all (view->window);

    // Handlers receive the helper and look the view up for each signal. The helper must therefore
    // outlive its views; main clears them before it returns.
    g_signal_connect (view->web, "decide-policy", G_CALLBACK (decidePolicy), &helper);
    g_signal_connect (view->web, "load-changed", G_CALLBACK (loadChanged), &helper);
    g_signal_connect (view->web, "load-failed", G_CALLBACK (loadFailed), &helper);
    g_signal_connect (view->web, "notify::uri", G_CALLBACK (uriChanged), &helper);
    g_signal_connect (view->web, "web-process-terminated", G_CALLBACK (processTerminated), &helper);
    g_signal_connect (view->web, "create", G_CALLBACK (createWindow), &helper);
    g_signal_connect (view->web, "script-dialog", G_CALLBACK (refuseDialog), &helper);
    // Set before the load, so that the handlers recognise the blank page's events as the warm-up.
    view->warming = true;
    webkit_web_view_load_html (view->web, "", "about:blank");
    helper.views[id] = std::move (view);
}

void load (View& view, const wire::Load& command)
{
    Ref<WebKitURIRequest> request (webkit_uri_request_new (command.url.c_str()));
    if (command.cache == tsh::CachePolicy::reloadIgnoringLocalCache)
    {
        // Ignore locally cached data: revalidate everything with the site.
        if (auto* headers = webkit_uri_request_get_http_headers (request.object))
        {
            // Replacing, not appending, leaves one value for each header.
            soup_message_headers_replace (headers, "Cache-Control", "no-cache");
            soup_message_headers_replace (headers, "Pragma", "no-cache");
        }
    }
    startLoad (view, request.object, command.timeout);
}

void loadAction (View& view, const wire::LoadAction& command)
{
    // Accepts only the action remembered last by decidePolicy; a stale number or a request already
    // taken is ignored.
    if (command.decision != view.newWindowDecision || view.newWindowRequest.object == nullptr)
        return;
    auto request = std::move (view.newWindowRequest);
    // Each action loads once: repeating the command for decision 7 now compares 7 with 0 and
    // returns.
    view.newWindowDecision = 0;
    startLoad (view, request.object, command.timeout);
}

void stop (View& view, const wire::Stop&)
{
    ++view.loadGeneration; // a pending time-out no longer applies
    // If a load was running, WebKit signals its end through loadFailed, so the program hears of
    // the stop as a failure.
    webkit_web_view_stop_loading (view.web);
}

} // namespace tsh::webhelper
