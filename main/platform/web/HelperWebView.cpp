/*
 * Turns calls on one view into wire commands, and the helper's events back into delegate calls,
 * script completions and a remembered address. Commands go out through the engine's sendFor, which
 * starts a helper and announces the view to it when needed; events come back through handle. The
 * loading flag and the map of pending scripts are what the view is owed, which the engine's
 * watchdog asks for. The engine must outlive the view.
 */
#include "HelperWebView.h"
#include "HelperWebEngine.h"

#include "webprotocol/Overloaded.h"

namespace tsh
{
namespace
{
    namespace wire = webprotocol;

    /** The isolated world the program's own scripts run in. */
    constexpr const char* scriptWorld = "tindle-hub";

    std::optional<Url> optionalUrl (const std::string& text)
    {
        if (text.empty())
            return std::nullopt;
        return Url::parse (text);
    }

    long milliseconds (std::chrono::milliseconds duration)
    {
        return static_cast<long> (duration.count());
    }
} // namespace

HelperWebView::HelperWebView (HelperWebEngine& e, long viewId)
    : id (viewId)
    , engine (e)
{
}

HelperWebView::~HelperWebView()
{
    // The engine keeps a plain pointer to this view, which would dangle if its entry stayed.
    // Completions of scripts still pending are destroyed uncalled.
    engine.forget (*this);
}

void HelperWebView::load (const WebRequest& request)
{
    // Owed only if a helper took the command; otherwise the engine calls helperEnded on a later
    // turn.
    loading = engine.sendFor (*this, wire::Load{id, request.url.text(), request.cache, milliseconds (request.timeout)});
    engine.watch();
}

void HelperWebView::loadRequestOf (const NavigationAction& action, std::chrono::milliseconds timeout)
{
    loading = engine.sendFor (*this, wire::LoadAction{id, action.engineId, milliseconds (timeout)});
    engine.watch();
}

void HelperWebView::stopLoading()
{
    loading = false;
    // A view no helper holds has nothing to stop, and sendFor would start a helper just for this.
    if (createdIn != 0)
        engine.sendFor (*this, wire::Stop{id});
}

void HelperWebView::runScript (long scriptId, const wire::Command& command, ScriptCompletion completion)
{
    scripts[scriptId] = std::move (completion);
    if (! engine.sendFor (*this, command))
        scripts.erase (scriptId); // a script no helper took never answers
    engine.watch();
}

void HelperWebView::evaluateJavaScript (const std::string& script, ScriptCompletion completion)
{
    auto scriptId = engine.newScriptId();
    runScript (scriptId, wire::Evaluate{id, scriptId, script}, std::move (completion));
}

void HelperWebView::callAsyncJavaScript (const std::string& body, const nlohmann::json& arguments, ScriptCompletion completion)
{
    auto scriptId = engine.newScriptId();
    runScript (scriptId, wire::Call{id, scriptId, body, arguments, scriptWorld}, std::move (completion));
}

void HelperWebView::decide (long decision, const std::function<void (NavigationDelegate&, NavigationDelegate::Decide)>& ask)
{
    // Captures the engine and the asking generation, not this view, so the delegate may answer
    // after the view is gone. Ending and starting a helper each add one to the generation: a
    // question asked in 3 and answered in 5, after a restart, is dropped.
    NavigationDelegate::Decide answer = [&e = engine, decision, generation = createdIn] (NavigationPolicy policy)
    { e.answer (generation, decision, policy); };
    if (delegate == nullptr)
        return answer (NavigationPolicy::cancel);
    ask (*delegate, std::move (answer));
}

void HelperWebView::handle (const wire::Event& event)
{
    // A delegate may replace this view from inside its callback: nothing here touches the view after one.
    std::visit (
        wire::Overloaded{
            [this] (const wire::AddressEvent& changed) { address = optionalUrl (changed.url); },
            [this] (const wire::ResultEvent& answered)
            {
                auto found = scripts.find (answered.id);
                if (found == scripts.end())
                    return;
                // Moved out and erased before the call, since the completion may start another
                // script or destroy this view and its map.
                auto completion = std::move (found->second);
                scripts.erase (found);
                completion (answered.result);
            },
            [this] (const wire::ActionEvent& asked)
            {
                // The decision number doubles as engineId, which loadRequestOf later sends back to
                // name the request.
                NavigationAction action{optionalUrl (asked.url), asked.download, asked.newWindow, asked.decision};
                decide (asked.decision, [&] (NavigationDelegate& d, auto answer) { d.decidePolicy (*this, action, answer); });
            },
            [this] (const wire::ResponseEvent& asked)
            {
                NavigationResponse response{optionalUrl (asked.url), asked.http,      asked.status,
                                            asked.disposition,       asked.mainFrame, asked.canShow};
                decide (asked.decision, [&] (NavigationDelegate& d, auto answer) { d.decidePolicy (*this, response, answer); });
            },
            [this] (const wire::FailedEvent& failed)
            {
                // Cleared before the delegate runs: a load started from its callback sets the flag
                // again, and clearing it afterwards would lose that.
                loading = false;
                if (delegate == nullptr)
                    return;
                auto error = navigationErrorFromEngine (failed.error.domain, failed.error.code);
                if (failed.provisional)
                    delegate->didFailProvisionalNavigation (*this, error);
                else
                    delegate->didFailNavigation (*this, error);
            },
            [this] (const wire::FinishedEvent&)
            {
                loading = false;
                if (delegate != nullptr)
                    delegate->didFinishNavigation (*this);
            },
            [this] (const wire::TerminatedEvent&)
            {
                loading = false;
                if (delegate != nullptr)
                    delegate->webContentProcessDidTerminate (*this);
            },
            [] (const auto&) {}},
        event);
}

void HelperWebView::helperEnded()
{
    // Reset before the delegate is told, so that what it starts in response stays owed.
    loading = false;
    scripts.clear(); // results of a dead page never arrive
    if (delegate != nullptr)
        delegate->webContentProcessDidTerminate (*this);
}
} // namespace tsh
