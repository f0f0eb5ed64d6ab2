#pragma once

#include "platform/network/Url.h"
#include "webprotocol/WebValues.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tsh
{
/** A navigation the web view is about to start. */
struct NavigationAction
{
    std::optional<Url> url;
    /** The view marked the navigation as one that should download (a link's download attribute). */
    bool shouldPerformDownload = false;
    /** No target frame: the page asked for a new window. */
    bool newWindow = false;
    /** The engine's name for this action, by which loadRequestOf finds its request again. */
    long engineId = 0;
};

/** A response the web view received, before it is shown. */
struct NavigationResponse
{
    std::optional<Url> url;
    bool http = false;
    long status = 0;
    /** "Content-Disposition", empty when absent. */
    std::string contentDisposition;
    bool mainFrame = false;
    /** Whether the view can display the response's content type. */
    bool canShowType = false;
};

/**
    WebKitGTK's load errors in the neutral form: a cancelled load (WebKitNetworkError 302) becomes
    code -999, a load interrupted by a policy decision (WebKitPolicyError 102) becomes
    "WebKitErrorDomain" 102; anything else keeps its domain and code.
*/
NavigationError navigationErrorFromEngine (const std::string& domain, long code);

struct WebRequest
{
    Url url;
    CachePolicy cache = CachePolicy::protocolDefault;
    std::chrono::milliseconds timeout{60'000};
};

class WebView;

/** Receives a web view's navigation events on the message thread. Every decision must be answered once. */
class NavigationDelegate
{
public:
    using Decide = std::function<void (NavigationPolicy)>;

    virtual ~NavigationDelegate() = default;
    virtual void decidePolicy (WebView&, const NavigationAction&, Decide) = 0;
    virtual void decidePolicy (WebView&, const NavigationResponse&, Decide) = 0;
    virtual void didFailProvisionalNavigation (WebView&, const NavigationError&) = 0;
    virtual void didFailNavigation (WebView&, const NavigationError&) = 0;
    virtual void webContentProcessDidTerminate (WebView&) = 0;
    virtual void didFinishNavigation (WebView&) = 0;
};

/**
    A web view that is never shown. Operations return at once; answers arrive on the message
    thread. Answers for a view that has been destroyed are dropped.
*/
class WebView
{
public:
    using ScriptCompletion = std::function<void (ScriptResult)>;

    virtual ~WebView() = default;

    virtual void load (const WebRequest&) = 0;
    /**
        Loads the request of a new-window action this view asked about, as the page made it
        (method, body and headers), with the protocol's default cache policy. Only the view's
        latest new-window action can be loaded this way; for another nothing happens.
    */
    virtual void loadRequestOf (const NavigationAction&, std::chrono::milliseconds timeout) = 0;
    virtual void stopLoading() = 0;
    /** The current address, as the view last reported it. */
    virtual std::optional<Url> url() const = 0;

    /** Evaluates a script in the page's own world. */
    virtual void evaluateJavaScript (const std::string& script, ScriptCompletion) = 0;

    /**
        Runs an asynchronous function body in an isolated world (the page's scripts cannot see or
        change it), with named arguments that are passed as values, never spliced into the text.
    */
    virtual void callAsyncJavaScript (const std::string& functionBody, const nlohmann::json& arguments, ScriptCompletion) = 0;

    /** Without a delegate every decision is answered cancel. */
    virtual void setNavigationDelegate (NavigationDelegate*) = 0;
};

/** The one persistent website data store the web views share. */
class WebsiteDataStore
{
public:
    virtual ~WebsiteDataStore() = default;
    /** All cookies; no value when the store could not answer. */
    virtual void allCookies (std::function<void (std::optional<std::vector<WebCookie>>)>) = 0;
    /** Removes every kind of website data; the flag tells whether the store confirmed it. */
    virtual void removeAllData (std::function<void (bool)>) = 0;
};

/** Makes web views on the shared persistent store. */
class WebEngine
{
public:
    virtual ~WebEngine() = default;
    virtual std::unique_ptr<WebView> makeView() = 0;
    virtual WebsiteDataStore& dataStore() = 0;
    /** Gets ready in the background so that the first load does not pay the start-up. */
    virtual void prepare() = 0;
    /**
        Lets the engine's processes end while no answer is owed, so that an idle program holds
        none of its memory; the next use starts them again. Views stay valid.
    */
    virtual void rest() = 0;
};

/**
    How the engine tells a hung helper from a busy one. While answers are owed (a load, a script,
    a store request), a helper that has said nothing for a beat is pinged; one that then stays
    silent past the limit is hung. A slow page never counts: the helper answers pings meanwhile.
*/
struct HelperHeartbeat
{
    std::chrono::milliseconds beat{1'000};
    std::chrono::milliseconds silenceLimit{20'000};
};

/**
    The engine on the tindle-hub-web helper process (WebKitGTK), started beside this program's
    executable, with its website data in the given folder. A helper that cannot be started, ends,
    or hangs is reported to every view it held as a terminated web content process; store
    requests it owed complete as failed. Views must go before their engine.
*/
std::unique_ptr<WebEngine> makeHelperWebEngine (std::string helperPath, std::string dataFolder, HelperHeartbeat = {});

/** "$XDG_DATA_HOME/tindle-sounds-hub/web", or under "~/.local/share" when that is unset. */
std::string standardWebDataFolder();

/** The helper executable beside the running program. */
std::string helperBesideExecutable();
} // namespace tsh
