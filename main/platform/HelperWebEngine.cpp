/*
 * Drives web views that live in a separate helper process, talking to it in JSON lines over a
 * socket pair. HelperWebEngine starts the helper on demand, queues commands in outgoing, splits
 * incoming into events and hands each to the view or waiting request it names. The generation
 * number ties views, socket callbacks and deferred decisions to one helper, so that leftovers of
 * an ended one are ignored. A one-second timer retries unsent bytes and ends a helper that misses
 * a deadline. Nothing is locked, so calls belong on the thread that runs JUCE's message loop.
 */
#include "WebView.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

extern char** environ;

namespace tsh
{
namespace
{
    using nlohmann::json;
    using Clock = std::chrono::steady_clock;

    /** How long past its own time-out a load, or a script or store answer, may take before the helper counts as hung. */
    constexpr auto loadGrace = std::chrono::seconds (10);
    constexpr auto answerLimit = std::chrono::seconds (60);

    class HelperWebEngine;

    // The program's side of one view. It holds no page itself, only the last address the helper
    // reported, the delegate and the scripts awaiting a result. The engine keeps a plain pointer
    // to it until its destructor calls forget, so the engine must outlive its views.
    class HelperWebView final : public WebView
    {
    public:
        HelperWebView (HelperWebEngine& e, long viewId)
            : engine (e)
            , id (viewId)
        {
        }
        ~HelperWebView() override;

        void load (const WebRequest&) override;
        void stopLoading() override;
        std::optional<Url> url() const override { return address; }
        void evaluateJavaScript (const std::string& script, ScriptCompletion) override;
        void callAsyncJavaScript (const std::string& body, const json& arguments, ScriptCompletion) override;
        void setNavigationDelegate (NavigationDelegate* d) override { delegate = d; }

        void handle (const json& event);
        void helperEnded();

        HelperWebEngine& engine;
        const long id;
        long createdIn = 0; // the helper generation that holds this view; 0: none
        NavigationDelegate* delegate = nullptr;
        std::optional<Url> address;
        std::map<long, ScriptCompletion> scripts;
        std::optional<Clock::time_point> loadDeadline;

    private:
        void send (json command);
        void runScript (json command, ScriptCompletion);
    };

    class HelperWebEngine final : public WebEngine, public WebsiteDataStore, private juce::Timer
    {
    public:
        HelperWebEngine (std::string helper, std::string folder)
            : helperPath (std::move (helper))
            , dataFolder (std::move (folder))
        {
        }

        ~HelperWebEngine() override
        {
            stopTimer();
            endHelper (false);
        }

        // The caller owns the view and the map only refers to it. Ids start at 1 and are not
        // reused, so an event without a view id, read as 0, matches none. The helper hears of the
        // view when ensureView first runs for it.
        std::unique_ptr<WebView> makeView() override
        {
            auto view = std::make_unique<HelperWebView> (*this, nextView++);
            views[view->id] = view.get();
            return view;
        }

        WebsiteDataStore& dataStore() override { return *this; }

        void prepare() override
        {
            // The helper, and in it the views that exist, so that their content processes start now.
            ensureRunning();
            for (auto& [id, view] : views)
                ensureView (*view);
        }

        // The request is stored before the command goes out: if sending finds the helper gone,
        // endHelper takes it from the map and answers it with no value.
        void allCookies (std::function<void (std::optional<std::vector<WebCookie>>)> completion) override
        {
            auto requestId = nextRequest++;
            cookieRequests[requestId] = {std::move (completion), Clock::now() + answerLimit};
            send ({{"op", "cookies"}, {"id", requestId}});
        }

        void removeAllData (std::function<void (bool)> completion) override
        {
            auto requestId = nextRequest++;
            clearRequests[requestId] = {std::move (completion), Clock::now() + answerLimit};
            send ({{"op", "clear"}, {"id", requestId}});
        }

        /** Sends a command, starting the helper first when none runs. */
        void send (const json& command)
        {
            ensureRunning();
            if (socket < 0)
                return;
            // Without indentation the dump is one line, and JSON escapes a newline inside a
            // string, so the newline appended next can only be the end of a command. Invalid UTF-8
            // is replaced instead of making dump throw.
            outgoing += command.dump (-1, ' ', false, json::error_handler_t::replace);
            outgoing += '\n';
            flush();
        }

        /** Makes sure the helper that runs now holds the view. */
        void ensureView (HelperWebView& view)
        {
            ensureRunning();
            if (socket >= 0 && view.createdIn != generation)
            {
                // Set before sending: when the send itself finds the helper dead, endHelper must
                // see this view as held, or its delegate would not be told.
                view.createdIn = generation;
                send ({{"op", "new"}, {"view", view.id}});
            }
        }

        void forget (HelperWebView& view)
        {
            views.erase (view.id);
            if (socket >= 0 && view.createdIn == generation)
                send ({{"op", "close"}, {"view", view.id}});
        }

        /** Answers a deferred decision, unless the helper that asked has ended meanwhile. */
        void answer (long askedIn, long decision, NavigationPolicy policy)
        {
            // A decision number means something only to the helper that issued it. Asked in
            // generation 1, after an end (2) and a restart (3) the answer is dropped, since 1 is
            // not 3.
            if (askedIn != generation || socket < 0)
                return;
            auto text = policy == NavigationPolicy::allow      ? "allow"
                        : policy == NavigationPolicy::download ? "download"
                                                               : "cancel";
            send ({{"op", "policy"}, {"decision", decision}, {"answer", text}});
        }

        void watch()
        {
            // startTimer on a running timer restarts its countdown, so frequent loads and scripts
            // would keep putting off the deadline check.
            if (! isTimerRunning())
                startTimer (1000);
        }

    private:
        template <typename Completion>
        struct Pending
        {
            Completion completion;
            Clock::time_point deadline;
        };

        // Leaves a running helper alone, else spawns one with a socket as both its standard input
        // and output. On failure socket stays -1, which is how callers learn that there is none.
        // The bytes of an earlier helper are cleared, as half a line from it would spoil the first
        // message of the new one.
        void ensureRunning()
        {
            if (socket >= 0)
                return;

            int sockets[2];
            if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
                return;

            std::error_code ignored;
            std::filesystem::create_directories (dataFolder, ignored);
            std::filesystem::permissions (dataFolder, std::filesystem::perms::owner_all, ignored);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            // The socket is close-on-exec, but the copies dup2 makes are not, so the helper
            // inherits it just as its descriptors 0 and 1.
            posix_spawn_file_actions_adddup2 (&actions, sockets[1], STDIN_FILENO);
            posix_spawn_file_actions_adddup2 (&actions, sockets[1], STDOUT_FILENO);

            std::vector<std::string> arguments{helperPath, "--data", dataFolder};
            std::vector<char*> argv;
            for (auto& argument : arguments)
                argv.push_back (argument.data());
            argv.push_back (nullptr);

            pid_t pid = -1;
            auto spawned = ::posix_spawn (&pid, helperPath.c_str(), &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy (&actions);
            ::close (sockets[1]);
            if (spawned != 0)
            {
                ::close (sockets[0]);
                return;
            }

            ::fcntl (sockets[0], F_SETFL, ::fcntl (sockets[0], F_GETFL) | O_NONBLOCK);
            socket = sockets[0];
            child = pid;
            ++generation;
            incoming.clear();
            outgoing.clear();
            const auto thisGeneration = generation;
            juce::LinuxEventLoop::registerFdCallback (socket,
                                                      [this, thisGeneration] (int)
                                                      {
                                                          if (thisGeneration == generation)
                                                              readable();
                                                      });
            watch();
        }

        // Sends as much of outgoing as the socket takes and keeps the rest in order: if 10 bytes
        // wait and 6 go out, the last 4 are tried next. MSG_NOSIGNAL makes a closed peer an error
        // here instead of a SIGPIPE that would end the program.
        void flush()
        {
            while (! outgoing.empty() && socket >= 0)
            {
                auto n = ::send (socket, outgoing.data(), outgoing.size(), MSG_NOSIGNAL);
                if (n > 0)
                {
                    outgoing.erase (0, static_cast<size_t> (n));
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                {
                    // The helper is not reading; the watchdog retries and gives up on a hung helper.
                    if (outgoing.size() > maximumBacklog)
                        endHelper (true);
                    return;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                endHelper (true);
                return;
            }
        }

        void readable()
        {
            char buffer[65536];
            for (;;)
            {
                auto n = ::read (socket, buffer, sizeof (buffer));
                if (n > 0)
                {
                    incoming.append (buffer, static_cast<size_t> (n));
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    break;
                dispatchLines();
                endHelper (true); // end of file: the helper is gone
                return;
            }
            dispatchLines();
        }

        // Hands over each complete line and keeps an unfinished one for the next read. With
        // {"a":1}, a newline and {"b" in the buffer, the newline is at 7, so start becomes 8, the
        // object is dispatched and the last four characters stay.
        void dispatchLines()
        {
            const auto thisGeneration = generation;
            size_t start = 0;
            for (auto end = incoming.find ('\n'); end != std::string::npos; end = incoming.find ('\n', start))
            {
                auto event = json::parse (incoming.begin() + static_cast<long> (start),
                                          incoming.begin() + static_cast<long> (end), nullptr, false);
                start = end + 1;
                if (event.is_object())
                    dispatch (event);
                if (thisGeneration != generation)
                    return; // a handler ended the helper; what it sent is void
            }
            incoming.erase (0, start);
        }

        void dispatch (const json& event)
        {
            auto kind = event.value ("event", std::string());
            if (kind == "cookies")
            {
                auto found = cookieRequests.find (event.value ("id", 0L));
                if (found == cookieRequests.end())
                    return;
                // Moved out and erased before the call, because the completion may start another
                // request and so change the map.
                auto completion = std::move (found->second.completion);
                cookieRequests.erase (found);
                // No value means that the helper failed; an empty list means that it reported no
                // cookies.
                if (! event.value ("ok", false))
                    return completion (std::nullopt);
                std::vector<WebCookie> cookies;
                for (auto& cookie : event.value ("cookies", json::array()))
                    cookies.push_back ({cookie.value ("name", ""), cookie.value ("value", ""), cookie.value ("domain", ""),
                                        cookie.value ("path", "")});
                completion (std::move (cookies));
                return;
            }
            if (kind == "cleared")
            {
                auto found = clearRequests.find (event.value ("id", 0L));
                if (found == clearRequests.end())
                    return;
                auto completion = std::move (found->second.completion);
                clearRequests.erase (found);
                completion (event.value ("ok", false));
                return;
            }
            auto view = views.find (event.value ("view", 0L));
            // A view that was destroyed or is not held by this helper takes no events, but a
            // decision asked for it is still answered, so that the helper's question does not stay
            // open.
            if (view != views.end() && view->second->createdIn == generation)
                view->second->handle (event);
            else if (event.contains ("decision"))
                send ({{"op", "policy"}, {"decision", event["decision"]}, {"answer", "cancel"}});
        }

        /** The helper died or hangs: every view hears that its content process ended. */
        void endHelper (bool report)
        {
            if (socket < 0)
                return;
            juce::LinuxEventLoop::unregisterFdCallback (socket);
            if (! report)
            {
                // Leaving: let the helper end by itself so the store is written out, briefly.
                static constexpr char quit[] = "{\"op\":\"quit\"}\n";
                [[maybe_unused]] auto sent = ::send (socket, quit, sizeof (quit) - 1, MSG_NOSIGNAL);
                ::shutdown (socket, SHUT_WR);
                int status = 0;
                // Up to 100 waits of 20 ms, so this takes about two seconds at most when the
                // helper does not end.
                for (int i = 0; i < 100 && ::waitpid (child, &status, WNOHANG) == 0; ++i)
                    ::usleep (20'000);
            }
            ::close (socket);
            socket = -1;
            ::kill (child, SIGKILL);
            int status = 0;
            ::waitpid (child, &status, 0);
            child = -1;
            ++generation; // no view is held by a running helper now

            // Taken out of the maps at once, so the timer no longer sees their deadlines and a
            // request made before the later turn is kept apart from them.
            auto cookies = std::move (cookieRequests);
            auto clears = std::move (clearRequests);
            cookieRequests.clear();
            clearRequests.clear();
            if (! report)
                return;

            // Ids rather than pointers, because a view may be destroyed before its turn comes,
            // even by the delegate of one told just before it.
            std::vector<long> ended;
            for (auto& [id, view] : views)
            {
                for (auto& [scriptId, completion] : view->scripts)
                    scriptDeadlines.erase (scriptId);
                view->scripts.clear(); // results of a dead page never arrive
                view->loadDeadline.reset();
                if (view->createdIn != 0)
                    ended.push_back (id);
                view->createdIn = 0;
            }
            // Told on a later turn, never inside the call that found the helper gone.
            juce::MessageManager::callAsync (
                [this, alive = alive, ended, cookies = std::move (cookies), clears = std::move (clears)]() mutable
                {
                    if (! *alive)
                        return;
                    for (auto& [id, request] : cookies)
                        request.completion (std::nullopt);
                    for (auto& [id, request] : clears)
                        request.completion (false);
                    for (auto id : ended)
                    {
                        auto view = views.find (id);
                        if (view != views.end())
                            view->second->helperEnded();
                    }
                });
        }

        void timerCallback() override
        {
            flush();
            if (socket < 0)
                return;
            auto now = Clock::now();
            auto late = [now] (const auto& map)
            {
                for (auto& [id, request] : map)
                    if (request.deadline < now)
                        return true;
                return false;
            };
            // One late item is enough to end the helper for every view, as they share the process.
            // It is only noted in the loops and acted on after them, since endHelper erases
            // entries of scriptDeadlines.
            bool hung = late (cookieRequests) || late (clearRequests);
            for (auto& [id, view] : views)
                if (view->loadDeadline && *view->loadDeadline < now)
                    hung = true;
            for (auto& [scriptId, deadline] : scriptDeadlines)
                if (deadline < now)
                    hung = true;
            if (hung)
                endHelper (true);
        }

    public:
        std::map<long, Clock::time_point> scriptDeadlines;

    private:
        static constexpr size_t maximumBacklog = 4 << 20;

        std::string helperPath, dataFolder;
        int socket = -1;
        pid_t child = -1;
        // Raised at each start and each end, so it is odd while a helper runs: 0 at first, 1 for
        // the first helper, 2 after its end, 3 for the next. A createdIn of 0 therefore never
        // matches a running helper.
        long generation = 0;
        long nextView = 1, nextRequest = 1;
        std::string incoming, outgoing;
        std::map<long, HelperWebView*> views;
        std::map<long, Pending<std::function<void (std::optional<std::vector<WebCookie>>)>>> cookieRequests;
        std::map<long, Pending<std::function<void (bool)>>> clearRequests;
        std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    public:
        long nextScript = 1;
    };

    HelperWebView::~HelperWebView()
    {
        // Without this, a script of a destroyed view could pass its deadline and get a working
        // helper ended.
        for (auto& [scriptId, completion] : scripts)
            engine.scriptDeadlines.erase (scriptId);
        engine.forget (*this);
    }

    void HelperWebView::send (json command)
    {
        engine.ensureView (*this);
        command["view"] = id;
        engine.send (command);
    }

    void HelperWebView::load (const WebRequest& request)
    {
        // With a request time-out of 30 seconds the deadline lies 40 seconds ahead, giving the
        // helper's own time-out the chance to be reported first. It is set before sending, so that
        // endHelper can clear it if the send fails.
        loadDeadline = Clock::now() + request.timeout + loadGrace;
        engine.watch();
        send ({{"op", "load"},
               {"url", request.url.text()},
               {"cache", request.cache == CachePolicy::reloadIgnoringLocalCache ? "reload" : "default"},
               {"timeout", request.timeout.count()}});
    }

    void HelperWebView::stopLoading()
    {
        loadDeadline.reset();
        // A view that no helper holds has nothing to stop; sending would start a helper just for
        // that.
        if (createdIn != 0)
            send ({{"op", "stop"}});
    }

    void HelperWebView::runScript (json command, ScriptCompletion completion)
    {
        // The counter is the engine's because scriptDeadlines holds the scripts of all views; ids
        // counted per view would collide there.
        auto scriptId = engine.nextScript++;
        scripts[scriptId] = std::move (completion);
        engine.scriptDeadlines[scriptId] = Clock::now() + answerLimit;
        engine.watch();
        command["id"] = scriptId;
        send (std::move (command));
    }

    void HelperWebView::evaluateJavaScript (const std::string& script, ScriptCompletion completion)
    {
        runScript ({{"op", "evaluate"}, {"script", script}}, std::move (completion));
    }

    void HelperWebView::callAsyncJavaScript (const std::string& body, const json& arguments, ScriptCompletion completion)
    {
        runScript ({{"op", "call"}, {"body", body}, {"arguments", arguments}, {"world", "tindle-hub"}}, std::move (completion));
    }

    std::optional<Url> optionalUrl (const json& event)
    {
        auto text = event.value ("url", std::string());
        if (text.empty())
            return std::nullopt;
        return Url::parse (text);
    }

    // Called for events of the helper that holds this view. uri and result are settled without the
    // delegate; action and response ask it for a decision; the others are plain notices, dropped
    // when there is no delegate.
    void HelperWebView::handle (const json& event)
    {
        auto kind = event.value ("event", std::string());
        // Cleared, not extended: after the first such event the load has no deadline until the
        // next load() call.
        if (kind != "result" && kind != "uri")
            loadDeadline.reset(); // the page is moving: the helper is alive

        if (kind == "uri")
        {
            address = optionalUrl (event);
            return;
        }
        if (kind == "result")
        {
            auto found = scripts.find (event.value ("id", 0L));
            if (found == scripts.end())
                return;
            // Taken out of both maps first, since the completion may run another script or destroy
            // this view.
            auto completion = std::move (found->second);
            engine.scriptDeadlines.erase (found->first);
            scripts.erase (found);
            ScriptResult result;
            result.ok = event.value ("ok", false);
            result.undefined = event.value ("type", std::string()) == "undefined";
            result.value = event.value ("value", json());
            result.error = event.value ("error", std::string());
            completion (std::move (result));
            return;
        }
        if (kind == "action" || kind == "response")
        {
            auto decision = event.value ("decision", 0L);
            // Holds the engine, the decision number and the asking generation but not the view, so
            // the delegate may decide later, even when the view is gone. The engine must still
            // exist then.
            auto decide = [&e = engine, decision, generation = createdIn] (NavigationPolicy policy)
            { e.answer (generation, decision, policy); };
            if (delegate == nullptr)
                return decide (NavigationPolicy::cancel);
            if (kind == "action")
            {
                NavigationAction action{optionalUrl (event), event.value ("download", false), event.value ("newWindow", false)};
                delegate->decidePolicy (*this, action, decide);
            }
            else
            {
                NavigationResponse response{optionalUrl (event),
                                            event.value ("http", false),
                                            event.value ("status", 0L),
                                            event.value ("disposition", std::string()),
                                            event.value ("mainFrame", false),
                                            event.value ("canShow", false)};
                delegate->decidePolicy (*this, response, decide);
            }
            return;
        }
        if (delegate == nullptr)
            return;
        if (kind == "failed")
        {
            auto error = navigationErrorFromEngine (event.value ("domain", std::string()), event.value ("code", 0L));
            if (event.value ("provisional", true))
                delegate->didFailProvisionalNavigation (*this, error);
            else
                delegate->didFailNavigation (*this, error);
        }
        else if (kind == "finished")
        {
            delegate->didFinishNavigation (*this);
        }
        else if (kind == "terminated")
        {
            delegate->webContentProcessDidTerminate (*this);
        }
    }

    void HelperWebView::helperEnded()
    {
        if (delegate != nullptr)
            delegate->webContentProcessDidTerminate (*this);
    }
} // namespace

// Both parts must match: code 302 from a domain other than WebKitNetworkError passes through
// unchanged, as does every pair not listed.
NavigationError navigationErrorFromEngine (const std::string& domain, long code)
{
    if (domain == "WebKitNetworkError" && code == 302)
        return {"NSURLErrorDomain", -999};
    if (domain == "WebKitPolicyError" && code == 102)
        return {"WebKitErrorDomain", 102};
    return {domain, code};
}

std::unique_ptr<WebEngine> makeHelperWebEngine (std::string helperPath, std::string dataFolder)
{
    return std::make_unique<HelperWebEngine> (std::move (helperPath), std::move (dataFolder));
}

// Only names the folder and creates nothing. XDG_DATA_HOME counts only as an absolute path;
// otherwise a HOME of /home/user gives /home/user/.local/share/tindle-sounds-hub/web, and with
// neither usable the temporary folder is the base.
std::string standardWebDataFolder()
{
    std::filesystem::path base;
    if (auto* data = std::getenv ("XDG_DATA_HOME"); data != nullptr && *data == '/')
        base = data;
    else if (auto* home = std::getenv ("HOME"); home != nullptr && *home != '\0')
        base = std::filesystem::path (home) / ".local" / "share";
    else
        base = std::filesystem::temp_directory_path();
    return (base / "tindle-sounds-hub" / "web").string();
}

// Follows the system's link to the running program, so the result does not depend on the working
// folder or the search path: /opt/hub/bin/hub gives /opt/hub/bin/tindle-hub-web.
std::string helperBesideExecutable()
{
    std::error_code error;
    auto self = std::filesystem::read_symlink ("/proc/self/exe", error);
    return (self.parent_path() / "tindle-hub-web").string();
}
} // namespace tsh
