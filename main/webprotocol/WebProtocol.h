#pragma once

#include "WebValues.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The wire protocol between the program and tindle-hub-web: one JSON object per line, commands
// from the program on the helper's standard input, events from the helper on its standard
// output. Every name and message shape is written here once and compiled into both ends.
//
// Views, decisions, scripts and store requests are named by numbers the side that creates them
// chooses: the program numbers views, scripts, store requests and pings; the helper numbers the
// policy decisions it defers.

namespace tsh::webprotocol
{
// Commands --------------------------------------------------------------------------------------

enum class Operation
{
    newView,
    closeView,
    load,
    loadAction,
    stop,
    evaluate,
    call,
    policy,
    cookies,
    clear,
    ping,
    quit
};

/** Makes a view (closing any view of the same number first). */
struct NewView
{
    static constexpr auto operation = Operation::newView;
    long view = 0;

    bool operator== (const NewView&) const = default;
};

struct CloseView
{
    static constexpr auto operation = Operation::closeView;
    long view = 0;

    bool operator== (const CloseView&) const = default;
};

/** Loads an address; the helper reports a failure when the load outlives the time-out. */
struct Load
{
    static constexpr auto operation = Operation::load;
    long view = 0;
    std::string url;
    CachePolicy cache = CachePolicy::protocolDefault;
    long timeout = 60'000; // milliseconds; 0: none

    bool operator== (const Load&) const = default;
};

/** Loads the request of a new-window action as the page made it (method, body, headers). */
struct LoadAction
{
    static constexpr auto operation = Operation::loadAction;
    long view = 0;
    long decision = 0; // the action's decision
    long timeout = 60'000;

    bool operator== (const LoadAction&) const = default;
};

struct Stop
{
    static constexpr auto operation = Operation::stop;
    long view = 0;

    bool operator== (const Stop&) const = default;
};

/** Evaluates a script in the page's own world. */
struct Evaluate
{
    static constexpr auto operation = Operation::evaluate;
    long view = 0;
    long id = 0;
    std::string script;

    bool operator== (const Evaluate&) const = default;
};

/** Runs an asynchronous function body in a named isolated world, with named arguments. */
struct Call
{
    static constexpr auto operation = Operation::call;
    long view = 0;
    long id = 0;
    std::string body;
    nlohmann::json arguments = nlohmann::json::object();
    std::string world;

    bool operator== (const Call&) const = default;
};

/** Answers a deferred policy decision. */
struct Answer
{
    static constexpr auto operation = Operation::policy;
    long decision = 0;
    NavigationPolicy answer = NavigationPolicy::cancel;

    bool operator== (const Answer&) const = default;
};

struct ListCookies
{
    static constexpr auto operation = Operation::cookies;
    long id = 0;

    bool operator== (const ListCookies&) const = default;
};

/** Removes every kind of website data. */
struct ClearData
{
    static constexpr auto operation = Operation::clear;
    long id = 0;

    bool operator== (const ClearData&) const = default;
};

/** Asks for a pong: a helper that answers is alive, however slow its pages are. */
struct Ping
{
    static constexpr auto operation = Operation::ping;
    long id = 0;

    bool operator== (const Ping&) const = default;
};

/** Ends the helper after it has written out its store. */
struct Quit
{
    static constexpr auto operation = Operation::quit;

    bool operator== (const Quit&) const = default;
};

using Command =
    std::variant<NewView, CloseView, Load, LoadAction, Stop, Evaluate, Call, Answer, ListCookies, ClearData, Ping, Quit>;

// Events ----------------------------------------------------------------------------------------

enum class EventKind
{
    ready,
    action,
    response,
    address,
    finished,
    failed,
    terminated,
    result,
    cookies,
    cleared,
    pong
};

/** The helper is up and reading commands. */
struct Ready
{
    static constexpr auto kind = EventKind::ready;

    bool operator== (const Ready&) const = default;
};

/** A navigation the view is about to start; the helper waits for the decision's answer. */
struct ActionEvent
{
    static constexpr auto kind = EventKind::action;
    long view = 0;
    long decision = 0;
    std::string url;
    bool newWindow = false; // no target frame: the page asked for a new window
    bool download = false;  // the page marked the navigation as a download

    bool operator== (const ActionEvent&) const = default;
};

/** A response before it is shown; the helper waits for the decision's answer. */
struct ResponseEvent
{
    static constexpr auto kind = EventKind::response;
    long view = 0;
    long decision = 0;
    std::string url;
    bool http = false;
    long status = 0;
    std::string disposition; // "Content-Disposition", empty when absent
    bool mainFrame = false;
    bool canShow = false; // the view can display the content type

    bool operator== (const ResponseEvent&) const = default;
};

/** The view's current address changed (empty: none). */
struct AddressEvent
{
    static constexpr auto kind = EventKind::address;
    long view = 0;
    std::string url;

    bool operator== (const AddressEvent&) const = default;
};

struct FinishedEvent
{
    static constexpr auto kind = EventKind::finished;
    long view = 0;
    std::string url;

    bool operator== (const FinishedEvent&) const = default;
};

/** A load failed, before its first data arrived (provisional) or after; the error as the engine gave it. */
struct FailedEvent
{
    static constexpr auto kind = EventKind::failed;
    long view = 0;
    bool provisional = true;
    NavigationError error;
    std::string url;

    bool operator== (const FailedEvent&) const = default;
};

/** The view's web content process ended. */
struct TerminatedEvent
{
    static constexpr auto kind = EventKind::terminated;
    long view = 0;
    int reason = 0;

    bool operator== (const TerminatedEvent&) const = default;
};

struct ResultEvent
{
    static constexpr auto kind = EventKind::result;
    long view = 0;
    long id = 0;
    ScriptResult result;

    bool operator== (const ResultEvent&) const = default;
};

/** All cookies of the store; ok is false when the store could not answer. */
struct CookiesEvent
{
    static constexpr auto kind = EventKind::cookies;
    long id = 0;
    bool ok = false;
    std::vector<WebCookie> cookies;

    bool operator== (const CookiesEvent&) const = default;
};

/** Whether the store confirmed that its data was removed. */
struct ClearedEvent
{
    static constexpr auto kind = EventKind::cleared;
    long id = 0;
    bool ok = false;

    bool operator== (const ClearedEvent&) const = default;
};

struct PongEvent
{
    static constexpr auto kind = EventKind::pong;
    long id = 0;

    bool operator== (const PongEvent&) const = default;
};

using Event = std::variant<Ready, ActionEvent, ResponseEvent, AddressEvent, FinishedEvent, FailedEvent, TerminatedEvent,
                           ResultEvent, CookiesEvent, ClearedEvent, PongEvent>;

// Lines -----------------------------------------------------------------------------------------

/** One line of the protocol, newline included. Text that is not UTF-8 is replaced, never refused. */
std::string encode (const Command&);
std::string encode (const Event&);

/** A line (without its newline) read as a message; none for a line that is not one. */
std::optional<Command> decodeCommand (std::string_view line);
std::optional<Event> decodeEvent (std::string_view line);
} // namespace tsh::webprotocol
