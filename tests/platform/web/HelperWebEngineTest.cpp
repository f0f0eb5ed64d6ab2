// The helper engine against a scripted stand-in helper (no WebKit, no display): framing as the
// engine meets it, the heartbeat watchdog, and what happens when a helper ends or cannot start.
#include "platform/web/WebView.h"
#include "support/MessagePump.h"
#include "support/ProcessList.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;

    /** Short beats, so that a silent helper is found in about a second. */
    constexpr HelperHeartbeat quickHeartbeat{100ms, 1s};

    std::string standInPath()
    {
        return (std::filesystem::path (helperBesideExecutable()).parent_path() / "tindle-hub-web-standin").string();
    }

    /** Children of this process that are a stand-in helper. */
    std::vector<pid_t> standIns()
    {
        std::vector<pid_t> found;
        for (const auto& child : test::childProcesses())
            if (child.name.starts_with ("tindle-hub-web-") && ! child.zombie())
                found.push_back (child.pid);
        return found;
    }

    bool zombie (pid_t pid)
    {
        const auto process = test::listedProcess (pid);
        return process && process->zombie();
    }

    /** Records a view's events; new-window actions are loaded in the same view, as the controller does. */
    struct Recorder final : NavigationDelegate
    {
        std::vector<std::string> events;
        std::vector<NavigationAction> actions;

        void decidePolicy (WebView& view, const NavigationAction& action, Decide decide) override
        {
            actions.push_back (action);
            decide (action.newWindow ? NavigationPolicy::cancel : NavigationPolicy::allow);
            if (action.newWindow)
                view.loadRequestOf (action, 60s);
        }
        void decidePolicy (WebView&, const NavigationResponse&, Decide decide) override { decide (NavigationPolicy::allow); }
        void didFailProvisionalNavigation (WebView&, const NavigationError&) override { events.push_back ("failed"); }
        void didFailNavigation (WebView&, const NavigationError&) override { events.push_back ("failed"); }
        void webContentProcessDidTerminate (WebView&) override { events.push_back ("terminated"); }
        void didFinishNavigation (WebView& view) override
        {
            events.push_back ("finished " + (view.url() ? view.url()->text() : ""));
        }

        bool saw (const std::string& event) const { return std::find (events.begin(), events.end(), event) != events.end(); }
    };

    struct HelperEngine : testing::Test
    {
        test::TempFolder folder;
        std::unique_ptr<WebEngine> engine = makeHelperWebEngine (standInPath(), (folder / "web").string(), quickHeartbeat);
        std::unique_ptr<WebView> view = engine->makeView();
        Recorder recorder;

        void SetUp() override { view->setNavigationDelegate (&recorder); }

        void TearDown() override
        {
            view.reset();
            engine.reset();
            test::pumpPending();
        }

        void load (const std::string& address)
        {
            // The stand-in takes any text as an address; Url keeps the scheme-only ones as they are.
            view->load ({*Url::parse (address), CachePolicy::protocolDefault, 20s});
        }

        bool finished (const std::string& address, std::chrono::milliseconds limit = 5s)
        {
            return test::pumpUntil ([&] { return recorder.saw ("finished " + address); }, limit);
        }

        std::optional<ScriptResult> run (const std::string& script, std::chrono::milliseconds limit = 5s)
        {
            std::optional<ScriptResult> result;
            view->evaluateJavaScript (script, [&result] (ScriptResult r) { result = std::move (r); });
            test::pumpUntil ([&result] { return result.has_value(); }, limit);
            return result;
        }

        std::vector<std::string> commandsReceived (const std::string& containing) const
        {
            std::vector<std::string> lines;
            std::ifstream log (folder / "web" / "commands.log");
            for (std::string line; std::getline (log, line);)
                if (line.find (containing) != std::string::npos)
                    lines.push_back (line);
            return lines;
        }
    };

    TEST_F (HelperEngine, LinesInPiecesGarbageAndHugeAnswersAreReadAsTheHelperMeantThem)
    {
        load ("standin:garbage");
        ASSERT_TRUE (finished ("standin:garbage")) << "a line that is no message is skipped, not fatal";
        load ("standin:split");
        ASSERT_TRUE (finished ("standin:split")) << "a line written in pieces";
        auto huge = run ("huge:3000000");
        ASSERT_TRUE (huge);
        ASSERT_TRUE (huge->text());
        EXPECT_EQ (huge->text()->size(), 3'000'000u);

        EXPECT_FALSE (recorder.saw ("terminated"));
        EXPECT_EQ (standIns().size(), 1u) << "one helper served it all";
    }

    TEST_F (HelperEngine, AHelperThatStopsAnsweringIsEndedReportedAndReplaced)
    {
        load ("standin:first");
        ASSERT_TRUE (finished ("standin:first"));
        const auto first = standIns();
        ASSERT_EQ (first.size(), 1u);

        std::optional<std::optional<std::vector<WebCookie>>> cookies;
        bool scriptAnswered = false;
        load ("standin:hang");
        view->evaluateJavaScript ("never", [&] (auto) { scriptAnswered = true; });
        engine->dataStore().allCookies ([&] (auto list) { cookies = std::move (list); });

        ASSERT_TRUE (test::pumpUntil ([&] { return recorder.saw ("terminated"); }, 10s));
        ASSERT_TRUE (test::pumpUntil ([&] { return cookies.has_value(); }, 1s));
        EXPECT_EQ (*cookies, std::nullopt) << "the store request fails, it does not wait forever";
        EXPECT_FALSE (scriptAnswered) << "a dead page's script never answers";
        EXPECT_TRUE (standIns().empty()) << "the hung helper was killed and reaped";

        load ("standin:second");
        ASSERT_TRUE (finished ("standin:second"));
        const auto second = standIns();
        ASSERT_EQ (second.size(), 1u);
        EXPECT_NE (second.front(), first.front());
    }

    TEST_F (HelperEngine, ASlowAnswerFromAHelperThatAnswersPingsIsWaitedFor)
    {
        // Three times the silence limit: only a per-request deadline would give up on it.
        auto slow = run ("slow:3000", 10s);
        ASSERT_TRUE (slow);
        EXPECT_EQ (slow->text(), "slow:3000");
        EXPECT_FALSE (recorder.saw ("terminated"));
        EXPECT_EQ (standIns().size(), 1u);
        EXPECT_GE (commandsReceived ("\"op\":\"ping\"").size(), 2u) << "the watchdog asked meanwhile";

        // Nothing owed: the helper is left in peace.
        test::pumpFor (300ms);
        const auto pings = commandsReceived ("\"op\":\"ping\"").size();
        test::pumpFor (500ms);
        EXPECT_EQ (commandsReceived ("\"op\":\"ping\"").size(), pings);
    }

    TEST_F (HelperEngine, AHelperThatEndsOrBreaksTheFramingFailsWhatItOwed)
    {
        for (auto address : {"standin:exit", "standin:overflow"})
        {
            recorder.events.clear();
            std::optional<bool> cleared;
            load (address); // the helper reads no command after this one
            engine->dataStore().removeAllData ([&] (bool removed) { cleared = removed; });
            ASSERT_TRUE (test::pumpUntil ([&] { return recorder.saw ("terminated") && cleared.has_value(); }, 10s)) << address;
            EXPECT_FALSE (*cleared) << address;
            EXPECT_TRUE (standIns().empty()) << address;
        }
    }

    TEST_F (HelperEngine, AtRestTheHelperQuitsAndTheNextUseStartsAnother)
    {
        load ("standin:first");
        ASSERT_TRUE (finished ("standin:first"));
        const auto first = standIns();
        ASSERT_EQ (first.size(), 1u);

        // Owing a script's answer, the engine keeps its helper.
        std::optional<ScriptResult> slow;
        view->evaluateJavaScript ("slow:500", [&slow] (ScriptResult r) { slow = std::move (r); });
        engine->rest();
        ASSERT_TRUE (test::pumpUntil ([&slow] { return slow.has_value(); }, 5s));
        EXPECT_EQ (slow->text(), "slow:500");
        EXPECT_EQ (standIns(), first);

        // Owing nothing, it tells the helper to quit and reaps it once it has gone, without a word to the view.
        engine->rest();
        ASSERT_TRUE (test::pumpUntil ([&] { return standIns().empty() && ! zombie (first.front()); }, 5s));
        EXPECT_EQ (commandsReceived ("\"op\":\"quit\"").size(), 1u) << "it was told, not killed";
        EXPECT_FALSE (recorder.saw ("terminated"));

        // The same view loads again on a new helper, which is told of the view first.
        load ("standin:second");
        ASSERT_TRUE (finished ("standin:second"));
        const auto second = standIns();
        ASSERT_EQ (second.size(), 1u);
        EXPECT_NE (second.front(), first.front());
        EXPECT_EQ (commandsReceived ("\"op\":\"new\"").size(), 2u);
    }

    TEST_F (HelperEngine, ANewWindowActionsOwnRequestIsLoadedInTheSameView)
    {
        load ("standin:new-window");
        ASSERT_TRUE (test::pumpUntil ([&] { return ! recorder.actions.empty(); }, 5s));
        const auto& action = recorder.actions.back();
        EXPECT_TRUE (action.newWindow);
        ASSERT_NE (action.engineId, 0);

        const auto posted = "https://shop.example/posted/" + std::to_string (action.engineId);
        ASSERT_TRUE (finished (posted));
        EXPECT_EQ (view->url()->text(), posted);
        // The decision is refused first, then its own request is loaded: never the address alone.
        auto answers = commandsReceived ("\"decision\":" + std::to_string (action.engineId));
        ASSERT_EQ (answers.size(), 2u);
        EXPECT_NE (answers[0].find ("\"op\":\"policy\""), std::string::npos) << answers[0];
        EXPECT_NE (answers[0].find ("\"answer\":\"cancel\""), std::string::npos) << answers[0];
        EXPECT_NE (answers[1].find ("\"op\":\"load-action\""), std::string::npos) << answers[1];
    }

    TEST_F (HelperEngine, AHelperThatCannotStartFailsEveryRequestOnALaterTurn)
    {
        view.reset(); // a view goes before its engine
        engine.reset();
        engine = makeHelperWebEngine ((folder / "no-such-helper").string(), (folder / "web").string(), quickHeartbeat);
        view = engine->makeView();
        view->setNavigationDelegate (&recorder);

        engine->prepare();
        std::optional<std::optional<std::vector<WebCookie>>> cookies;
        std::optional<bool> cleared;
        bool scriptAnswered = false;
        engine->dataStore().allCookies ([&] (auto list) { cookies = std::move (list); });
        engine->dataStore().removeAllData ([&] (bool removed) { cleared = removed; });
        load ("https://shop.example/");
        view->evaluateJavaScript ("1", [&] (auto) { scriptAnswered = true; });
        EXPECT_FALSE (cookies || cleared || recorder.saw ("terminated")) << "never inside the call";

        ASSERT_TRUE (test::pumpUntil ([&] { return cookies && cleared && recorder.saw ("terminated"); }, 1s));
        EXPECT_EQ (*cookies, std::nullopt);
        EXPECT_FALSE (*cleared);
        EXPECT_FALSE (scriptAnswered);

        // Every later attempt tries again, and fails the same way.
        recorder.events.clear();
        load ("https://shop.example/");
        EXPECT_TRUE (test::pumpUntil ([&] { return recorder.saw ("terminated"); }, 1s));
    }

    TEST_F (HelperEngine, AnswersPostedJustBeforeTheEngineGoesAreDropped)
    {
        load ("standin:first");
        ASSERT_TRUE (finished ("standin:first"));
        auto helpers = standIns();
        ASSERT_EQ (helpers.size(), 1u);
        ::kill (helpers.front(), SIGKILL);
        // Dead, but not yet noticed: no message is dispatched meanwhile.
        for (int i = 0; i < 500 && ! zombie (helpers.front()); ++i)
            std::this_thread::sleep_for (10ms);
        ASSERT_TRUE (zombie (helpers.front()));

        // The engine has not read the end yet: this request finds the helper gone while sending,
        // and the failure is posted for a later turn...
        bool answered = false;
        engine->dataStore().allCookies ([&] (auto) { answered = true; });
        EXPECT_FALSE (answered);
        // ...which comes after the engine is gone.
        view.reset();
        engine.reset();
        test::pumpFor (200ms);
        EXPECT_FALSE (answered);
    }
} // namespace
} // namespace tsh
