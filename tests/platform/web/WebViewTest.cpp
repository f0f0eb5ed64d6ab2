// The web view layer on the real helper process and WebKitGTK, against the loopback fixture server.
#include "platform/web/WebView.h"
#include "support/FixtureServer.h"
#include "support/MessagePump.h"
#include "support/ProcessList.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;

    /** Records a view's events; decisions are answered by the policies, or kept for later. */
    struct Recorder final : NavigationDelegate
    {
        // Kept in the order the calls arrive, so `front()` is the first thing the view reported.
        // The tests clear it or leave it, and `saw` searches whatever has piled up since the last
        // clear.
        std::vector<std::string> events;
        std::vector<NavigationResponse> responses;
        std::vector<NavigationError> failures;
        bool deferActions = false;
        // Decisions moved here stay unanswered until a test calls them, which holds the load at
        // that point.
        std::vector<Decide> deferred;
        // Runs after the response has been recorded, so a test that cancels here can still read
        // the response from `responses`.
        std::function<NavigationPolicy (const NavigationResponse&)> responsePolicy = [] (auto&)
        { return NavigationPolicy::allow; };

        void decidePolicy (WebView&, const NavigationAction& action, Decide decide) override
        {
            // An action without a URL is logged as "action " with nothing after it, which avoids
            // dereferencing an empty value.
            events.push_back ("action " + (action.url ? action.url->text() : std::string()));
            if (deferActions)
                deferred.push_back (std::move (decide));
            else
                decide (NavigationPolicy::allow);
        }
        void decidePolicy (WebView&, const NavigationResponse& response, Decide decide) override
        {
            events.push_back ("response " + std::to_string (response.status));
            responses.push_back (response);
            decide (responsePolicy (response));
        }
        // Both failure callbacks append to the same `failures` list. Only the event text tells
        // whether the load failed before or after it was committed.
        void didFailProvisionalNavigation (WebView&, const NavigationError& error) override
        {
            events.push_back ("failed provisional");
            failures.push_back (error);
        }
        void didFailNavigation (WebView&, const NavigationError& error) override
        {
            events.push_back ("failed");
            failures.push_back (error);
        }
        void webContentProcessDidTerminate (WebView&) override { events.push_back ("terminated"); }
        void didFinishNavigation (WebView&) override { events.push_back ("finished"); }

        // Compares whole strings: "failed" does not match "failed provisional", and an action is
        // found only with its full address.
        bool saw (const std::string& event) const { return std::find (events.begin(), events.end(), event) != events.end(); }
    };

    /** The helper processes this test process started. */
    std::vector<pid_t> helperProcesses()
    {
        std::vector<pid_t> found;
        for (const auto& child : test::childProcesses())
            if (child.name == "tindle-hub-web")
                found.push_back (child.pid);
        return found;
    }

    // Member order matters here. The folder must exist before the engine, which is given a path
    // inside it, and the engine before the view it makes. Destruction runs the other way, so the
    // view goes before its engine.
    struct WebViewLayer : testing::Test
    {
        test::FixtureServer server;
        test::TempFolder folder;
        std::unique_ptr<WebEngine> engine = makeHelperWebEngine (helperBesideExecutable(), (folder / "web").string());
        std::unique_ptr<WebView> view = engine->makeView();
        Recorder recorder;

        void SetUp() override
        {
            // A fatal failure in `SetUp` makes GoogleTest skip the test body, so a missing display
            // gives this message rather than a row of time-outs.
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "WebKitGTK needs an X server (Xvfb)";
            view->setNavigationDelegate (&recorder);
        }

        // Dereferences the parsed address unchecked, so `path` must form a valid URL with the
        // server's base. Bypassing the local cache matters to the tests that count requests at the
        // server.
        WebRequest request (const std::string& path, std::chrono::milliseconds timeout = 20s)
        {
            return {*Url::parse (server.url (path)), CachePolicy::reloadIgnoringLocalCache, timeout};
        }

        bool loaded (const std::string& path)
        {
            // Without this, a "finished" left by an earlier load would satisfy the wait at once.
            // Only the events are cleared; `responses`, `failures` and `deferred` carry over
            // between loads.
            recorder.events.clear();
            view->load (request (path));
            // The wait is longer than the 20 s default limit of the request, so a stalled load
            // meets its own time-out first. A failed load never logs "finished" and comes back as
            // false after the full wait.
            return test::pumpUntil ([this] { return recorder.saw ("finished"); }, 30s);
        }

        // Turns a callback answer into a return value by pumping messages until the completion has
        // run. An empty result means no answer within 20 s, which differs from an answer whose
        // `ok` is false, so callers assert on the optional before reading it.
        std::optional<ScriptResult> run (const std::function<void (WebView::ScriptCompletion)>& start)
        {
            std::optional<ScriptResult> result;
            start ([&result] (ScriptResult r) { result = std::move (r); });
            test::pumpUntil ([&result] { return result.has_value(); }, 20s);
            return result;
        }
    };

    TEST_F (WebViewLayer, LoadsAPageReportsItsAddressAndReadsIt)
    {
        ASSERT_TRUE (loaded ("/web/page"));
        EXPECT_EQ (view->url()->text(), server.url ("/web/page"));
        // The action must come first: the policy question is put before any response or finish is
        // reported. This relies on `loaded` having cleared the events.
        EXPECT_EQ (recorder.events.front(), "action " + server.url ("/web/page"));
        EXPECT_TRUE (recorder.saw ("response 200"));
        ASSERT_FALSE (recorder.responses.empty());
        EXPECT_TRUE (recorder.responses.back().mainFrame);
        EXPECT_TRUE (recorder.responses.back().canShowType);
        EXPECT_TRUE (recorder.responses.back().http);

        auto text = run ([this] (auto done) { view->evaluateJavaScript ("document.getElementById('text').textContent", done); });
        ASSERT_TRUE (text);
        EXPECT_EQ (text->text(), "Plain page");
    }

    TEST_F (WebViewLayer, IsolatedScriptsTakeNamedArgumentsAndCannotSeeThePage)
    {
        ASSERT_TRUE (loaded ("/web/page"));
        // The greeting holds quotes, a closing brace and a `return` statement. If arguments were
        // pasted into the script's source, it would end the string early and change the result;
        // passed as data, it comes back unchanged.
        const nlohmann::json arguments = {{"greeting", "it's \"quoted\"; } return 'spliced'; {"}, {"count", 3}, {"flag", true}};
        auto result = run (
            [&] (auto done)
            {
                // The timer makes the function finish later, so the answer must wait for the
                // promise. `typeof window.pageValue` gives "undefined" because the script does not
                // share the page's globals, and `Boolean(flag)` checks only that the flag arrives
                // as a true value.
                view->callAsyncJavaScript ("await new Promise((r) => setTimeout(r, 10));"
                                           "return [typeof window.pageValue, greeting, count, Boolean(flag)];",
                                           arguments, done);
            });
        ASSERT_TRUE (result);
        ASSERT_TRUE (result->ok) << result->error;
        EXPECT_EQ (result->value, (nlohmann::json{"undefined", arguments["greeting"], 3, true}));

        // The counterpart to the isolated script: `evaluateJavaScript` runs among the page's own
        // globals and does see `pageValue`. This also proves the page had set it, so the
        // "undefined" above came from isolation.
        auto page = run ([this] (auto done) { view->evaluateJavaScript ("window.pageValue", done); });
        ASSERT_TRUE (page);
        EXPECT_EQ (page->text(), "page world");

        // A thrown error still produces an answer, with `ok` false and no text, so a caller is not
        // left waiting.
        auto failed =
            run ([this] (auto done) { view->callAsyncJavaScript ("throw new Error('nope');", nlohmann::json::object(), done); });
        ASSERT_TRUE (failed);
        EXPECT_FALSE (failed->ok);
        EXPECT_FALSE (failed->text());

        auto nothing = run ([this] (auto done) { view->callAsyncJavaScript ("return;", nlohmann::json::object(), done); });
        ASSERT_TRUE (nothing);
        EXPECT_TRUE (nothing->undefined);
    }

    TEST_F (WebViewLayer, PolicyDecisionsWaitForTheProgramsAnswer)
    {
        recorder.deferActions = true;
        view->load (request ("/web/page"));
        ASSERT_TRUE (test::pumpUntil ([this] { return ! recorder.deferred.empty(); }, 20s));
        // Proving that nothing happens needs time to pass: a request sent too early would reach
        // the server during this pause.
        test::pumpFor (300ms);
        EXPECT_FALSE (recorder.saw ("response 200")); // nothing was requested meanwhile
        EXPECT_EQ (server.requestCount ("/web/page"), 0);

        // Answers the held decision from outside the callback, which shows that the answer may
        // come long after the question.
        recorder.deferred.front() (NavigationPolicy::cancel);
        test::pumpFor (500ms);
        EXPECT_EQ (server.requestCount ("/web/page"), 0);
        EXPECT_FALSE (recorder.saw ("finished"));
        // A policy-interrupted load arrives in the neutral form, or not at all.
        for (const auto& failure : recorder.failures)
            EXPECT_TRUE ((failure == NavigationError{"WebKitErrorDomain", 102}) || failure.code == -999)
                << failure.domain << failure.code;

        // The answered decision must go first. Otherwise the next wait would end at once and
        // `front()` would be the old, already used decision.
        recorder.deferred.clear();
        view->load (request ("/web/page"));
        ASSERT_TRUE (test::pumpUntil ([this] { return ! recorder.deferred.empty(); }, 20s));
        recorder.deferred.front() (NavigationPolicy::allow);
        EXPECT_TRUE (test::pumpUntil ([this] { return recorder.saw ("finished"); }, 20s));
        // One request over both loads: the cancelled one never reached the server, and the allowed
        // one reached it once.
        EXPECT_EQ (server.requestCount ("/web/page"), 1);
    }

    TEST_F (WebViewLayer, ReportsResponseHeadersAndWhetherTheTypeCanBeShown)
    {
        // Cancelling stops the load once its headers are known, so the test waits for a recorded
        // response and not for "finished".
        recorder.responsePolicy = [] (auto&) { return NavigationPolicy::cancel; };
        view->load (request ("/web/attachment"));
        ASSERT_TRUE (test::pumpUntil ([this] { return ! recorder.responses.empty(); }, 20s));
        // A reference into the recorder's vector. It stays valid because no messages are pumped
        // after this point, so no further response can be appended.
        const auto& response = recorder.responses.front();
        EXPECT_EQ (response.status, 200);
        EXPECT_EQ (response.contentDisposition, "attachment; filename=a.bin");
        EXPECT_FALSE (response.canShowType);
        EXPECT_EQ (response.url->text(), server.url ("/web/attachment"));
    }

    TEST_F (WebViewLayer, ListsAndClearsTheCookieStore)
    {
        ASSERT_TRUE (loaded ("/web/page"));
        // The outer optional tells whether the callback has run, the inner one whether it
        // delivered a list. An empty list is a third outcome, so the checks go through the layers
        // one at a time.
        std::optional<std::optional<std::vector<WebCookie>>> cookies;
        engine->dataStore().allCookies ([&cookies] (auto list) { cookies = std::move (list); });
        ASSERT_TRUE (test::pumpUntil ([&cookies] { return cookies.has_value(); }, 20s));
        ASSERT_TRUE (*cookies);
        EXPECT_EQ (**cookies, (std::vector<WebCookie>{{"session", "abc123", "127.0.0.1", "/web"}}));

        std::optional<bool> cleared;
        engine->dataStore().removeAllData ([&cleared] (bool done) { cleared = done; });
        ASSERT_TRUE (test::pumpUntil ([&cleared] { return cleared.has_value(); }, 20s));
        EXPECT_TRUE (*cleared);

        // Puts the outer optional back to "not answered"; otherwise the second wait would succeed
        // at once on the list from before the clearing.
        cookies.reset();
        engine->dataStore().allCookies ([&cookies] (auto list) { cookies = std::move (list); });
        ASSERT_TRUE (test::pumpUntil ([&cookies] { return cookies.has_value(); }, 20s));
        ASSERT_TRUE (*cookies);
        EXPECT_TRUE ((*cookies)->empty());
    }

    TEST_F (WebViewLayer, AKilledHelperIsATerminatedContentProcessAndTheNextLoadStartsANewOne)
    {
        ASSERT_TRUE (loaded ("/web/page"));
        auto helpers = helperProcesses();
        ASSERT_EQ (helpers.size(), 1u);

        bool scriptAnswered = false;
        // The promise never settles, so the script is certainly still pending when the helper
        // dies. The completion could only run if the loss of the process were passed on as an
        // answer.
        view->callAsyncJavaScript ("await new Promise(() => {});", nlohmann::json::object(),
                                   [&] (auto) { scriptAnswered = true; });
        ::kill (helpers.front(), SIGKILL);
        ASSERT_TRUE (test::pumpUntil ([this] { return recorder.saw ("terminated"); }, 20s));
        test::pumpFor (200ms);
        EXPECT_FALSE (scriptAnswered); // a dead page's script never answers
        EXPECT_TRUE (helperProcesses().empty());

        // The same view is used again without being rebuilt, so the load itself has to bring up a
        // new helper. The differing process id below confirms that it did.
        ASSERT_TRUE (loaded ("/web/second"));
        EXPECT_EQ (view->url()->text(), server.url ("/web/second"));
        auto second = helperProcesses();
        ASSERT_EQ (second.size(), 1u);
        EXPECT_NE (second.front(), helpers.front());
    }

    TEST_F (WebViewLayer, AHungHelperIsEndedAndReportedAsATerminatedContentProcess)
    {
        // A short heartbeat, so that the silence is found in seconds.
        view.reset();
        // The old view is released before this assignment destroys the engine that made it. The
        // new engine gets the same store folder, and the delegate must be set again on the new
        // view.
        engine = makeHelperWebEngine (helperBesideExecutable(), (folder / "web").string(), HelperHeartbeat{250ms, 3s});
        view = engine->makeView();
        view->setNavigationDelegate (&recorder);
        ASSERT_TRUE (loaded ("/web/page"));
        auto helpers = helperProcesses();
        ASSERT_EQ (helpers.size(), 1u);
        ::kill (helpers.front(), SIGSTOP);

        // SIGSTOP leaves the process alive but silent, so unlike the killed helper there is no
        // exit to notice. The termination has to be concluded from missing answers.
        recorder.events.clear();
        view->load (request ("/web/second", 1s)); // the helper neither loads nor answers its own time-out
        ASSERT_TRUE (test::pumpUntil ([this] { return recorder.saw ("terminated"); }, 30s));
        // The stopped process must really be gone, not merely given up on, or the next load would
        // leave two helpers.
        EXPECT_TRUE (helperProcesses().empty());

        ASSERT_TRUE (loaded ("/web/second"));
        EXPECT_EQ (view->url()->text(), server.url ("/web/second"));
    }

    TEST_F (WebViewLayer, AnswersForAReplacedViewAreDropped)
    {
        ASSERT_TRUE (loaded ("/web/page"));
        bool oldAnswered = false;
        view->callAsyncJavaScript ("await new Promise((r) => setTimeout(r, 200)); return 'old';", nlohmann::json::object(),
                                   [&] (auto) { oldAnswered = true; });
        view = engine->makeView(); // the old view goes; a fresh one on the same store
        // A separate recorder is needed because the fixture's one already holds "finished" from
        // the first page. For the same reason the load below does not go through `loaded`, which
        // watches the fixture's recorder.
        Recorder fresh;
        view->setNavigationDelegate (&fresh);
        // The old script would answer after 200 ms, so 500 ms gives a stray answer ample time to
        // show up.
        test::pumpFor (500ms);
        EXPECT_FALSE (oldAnswered);

        view->load (request ("/web/second"));
        ASSERT_TRUE (test::pumpUntil ([&fresh] { return fresh.saw ("finished"); }, 20s));
        std::optional<std::optional<std::vector<WebCookie>>> cookies;
        engine->dataStore().allCookies ([&cookies] (auto list) { cookies = std::move (list); });
        ASSERT_TRUE (test::pumpUntil ([&cookies] { return cookies.has_value(); }, 20s));
        ASSERT_TRUE (*cookies);
        EXPECT_EQ ((*cookies)->size(), 1u); // the same persistent store
    }

    TEST_F (WebViewLayer, ALoadThatTakesTooLongFailsWithATimeOut)
    {
        // The request's own limit is 1 s; the 20 s below is only the ceiling for the test's wait.
        // The failure is provisional because the stalled page never got as far as being committed.
        view->load (request ("/web/stall", 1s));
        ASSERT_TRUE (test::pumpUntil ([this] { return ! recorder.failures.empty(); }, 20s));
        EXPECT_TRUE (recorder.saw ("failed provisional"));
        EXPECT_EQ (recorder.failures.front(), (NavigationError{"tindle-hub-web", 1}));
        test::pumpFor (300ms);
        EXPECT_EQ (recorder.failures.size(), 1u); // the stop that follows is not a second failure
        EXPECT_FALSE (recorder.saw ("finished"));
    }
} // namespace
} // namespace tsh
