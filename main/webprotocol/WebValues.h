#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The values the web view layer and its helper process share: policy answers, cache policies,
// load errors, cookies and script results, each with its JSON form beside it. Plain values, no
// JUCE: the helper is built from this header too.

namespace tsh
{
enum class NavigationPolicy
{
    cancel,
    allow,
    download
};

// An answer the helper does not know reads as cancel: nothing loads on a misunderstanding.
NLOHMANN_JSON_SERIALIZE_ENUM (NavigationPolicy, {{NavigationPolicy::cancel, "cancel"},
                                                 {NavigationPolicy::allow, "allow"},
                                                 {NavigationPolicy::download, "download"}})

enum class CachePolicy
{
    protocolDefault,
    reloadIgnoringLocalCache
};

NLOHMANN_JSON_SERIALIZE_ENUM (CachePolicy,
                              {{CachePolicy::protocolDefault, "default"}, {CachePolicy::reloadIgnoringLocalCache, "reload"}})

/** A failed load: the error's domain and code. */
struct NavigationError
{
    std::string domain;
    long code = 0;

    bool operator== (const NavigationError&) const = default;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (NavigationError, domain, code)

/** The neutral error values the session's rules recognise, whatever engine produced them. */
namespace NavigationErrors
{
    /** A cancelled load, in any domain. */
    inline constexpr long cancelled = -999;
    /** A load interrupted by a policy decision (a cancel, or a response turned into a download). */
    inline constexpr const char* policyDomain = "WebKitErrorDomain";
    inline constexpr long interruptedByPolicy = 102;
    /** The helper stopped a load that outlived the time-out it was given. */
    inline const NavigationError timedOut{"tindle-hub-web", 1};
} // namespace NavigationErrors

struct WebCookie
{
    std::string name, value, domain, path;

    bool operator== (const WebCookie&) const = default;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (WebCookie, name, value, domain, path)

/** What a script produced: a value (text, or other JSON), undefined, or a failure. */
struct ScriptResult
{
    bool ok = false;
    bool undefined = false;
    nlohmann::json value;
    /**
        The engine's words when ok is false. A plain text, not a Failure: this struct is the web
        helper's wire format, and this library sits below platform, which Failure belongs to.
    */
    std::string error;

    bool operator== (const ScriptResult&) const = default;

    std::optional<std::string> text() const
    {
        if (ok && ! undefined && value.is_string())
            return value.get<std::string>();
        return std::nullopt;
    }
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (ScriptResult, ok, undefined, value, error)
} // namespace tsh
