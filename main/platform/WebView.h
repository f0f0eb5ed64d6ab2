#pragma once

#include "Url.h"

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

/** A failed navigation, with the error's domain and code in the engine-neutral form the rules use. */
struct NavigationError
{
    std::string domain;
    long code = 0;

    bool operator== (const NavigationError&) const = default;
};

/**
    WebKitGTK's load errors in the neutral form: a cancelled load (WebKitNetworkError 302) becomes
    code -999, a load interrupted by a policy decision (WebKitPolicyError 102) becomes
    "WebKitErrorDomain" 102; anything else keeps its domain and code.
*/
NavigationError navigationErrorFromEngine (const std::string& domain, long code);

enum class NavigationPolicy
{
    cancel,
    allow,
    download
};

struct WebCookie
{
    std::string name, value, domain, path;

    bool operator== (const WebCookie&) const = default;
};

enum class CachePolicy
{
    protocolDefault,
    reloadIgnoringLocalCache
};

struct WebRequest
{
    Url url;
    CachePolicy cache = CachePolicy::protocolDefault;
    std::chrono::milliseconds timeout{60'000};
};

/** What a script produced: a value (text, or other JSON), undefined, or a failure. */
struct ScriptResult
{
    bool ok = false;
    bool undefined = false;
    nlohmann::json value;
    std::string error;

    std::optional<std::string> text() const
    {
        if (ok && ! undefined && value.is_string())
            return value.get<std::string>();
        return std::nullopt;
    }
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
};

/**
    The engine on the tindle-hub-web helper process (WebKitGTK), started beside this program's
    executable, with its website data in the given folder.
*/
std::unique_ptr<WebEngine> makeHelperWebEngine (std::string helperPath, std::string dataFolder);

/** "$XDG_DATA_HOME/tindle-sounds-hub/web", or under "~/.local/share" when that is unset. */
std::string standardWebDataFolder();

/** The helper executable beside the running program. */
std::string helperBesideExecutable();
} // namespace tsh
