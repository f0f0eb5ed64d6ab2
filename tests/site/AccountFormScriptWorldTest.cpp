// The account form script in WebKitGTK, on pages of the demo world's stand-in site: which form
// decides, and which page may be read at all. The forms are put into a real page of the site, so
// the script sees the page's true address. Runs inside the world (site/world), under an X server.
#include "platform/web/WebView.h"
#include "site/AccountForm.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include "BuildSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;

    /** Lets every navigation and response through: these tests look at the script, not the policy. */
    struct Permissive final : NavigationDelegate
    {
        // Nothing in here sets it back, so it has to be cleared before each navigation that is
        // waited for; otherwise the wait would end at once on an earlier load.
        bool finished = false;

        void decidePolicy (WebView&, const NavigationAction&, Decide decide) override { decide (NavigationPolicy::allow); }
        void decidePolicy (WebView&, const NavigationResponse&, Decide decide) override { decide (NavigationPolicy::allow); }
        // The failure callbacks leave finished unset, so a load that fails shows up as a wait that
        // times out, not as a finished page.
        void didFailProvisionalNavigation (WebView&, const NavigationError&) override {}
        void didFailNavigation (WebView&, const NavigationError&) override {}
        void webContentProcessDidTerminate (WebView&) override {}
        void didFinishNavigation (WebView&) override { finished = true; }
    };

    // The action is relative and resolves against the page the form is put into, so the same text
    // posts to the shop on a shop page and to the other host on a page elsewhere.
    const std::string loginForm = R"(<form method="post" action="/wp-login.php"><input name="log"><input name="pwd"></form>)";
    const std::string codeForm =
        R"(<form method="post" action="/wp-login.php?action=validate_2fa"><input name="authcode"></form>)";

    // Every test has its own engine, view and folder. The members are built from top to bottom,
    // and that order matters: the engine is given a path inside folder, and the view is made by
    // the engine.
    struct AccountFormScriptInWorld : testing::Test
    {
        test::TempFolder folder;
        std::unique_ptr<WebEngine> engine = makeHelperWebEngine (helperBesideExecutable(), (folder / "web").string());
        std::unique_ptr<WebView> view = engine->makeView();
        Permissive delegate;

        void SetUp() override
        {
            // A fatal failure in SetUp keeps the test body from running, so a start outside the
            // world ends with this message and not with a row of timeouts.
            ASSERT_NE (std::getenv ("TINDLE_WORLD_CONTROL"), nullptr) << "runs inside the demo world (site/world)";
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "WebKitGTK needs an X server";
            view->setNavigationDelegate (&delegate);
        }

        // The view goes before the engine that made it, and both go while delegate is alive, whose
        // address the view was given. Left to the destructors, delegate would go first, being
        // declared last. The pump then lets work that is already queued run before the next test.
        void TearDown() override
        {
            view.reset();
            engine.reset();
            test::pumpPending();
        }

        /** Loads a page of the world and replaces its body; the page's address stays. */
        void pageWith (const std::string& address, const std::string& body)
        {
            // Cleared before the load, so the wait below ends on this navigation. With the flag
            // still set from an earlier page, the body would be replaced before the new page had
            // arrived.
            delegate.finished = false;
            view->load ({*Url::parse (address), CachePolicy::reloadIgnoringLocalCache, 20s});
            ASSERT_TRUE (test::pumpUntil ([&] { return delegate.finished; }, 30s)) << address;
            // Dumping the body as JSON gives a quoted and escaped string literal, so the quotes
            // inside the form markup do not end the script's string. The closing 'ok' is the value
            // of the whole script and is only reached when the assignment has not thrown.
            auto replaced = run (
                [&] (auto done)
                { view->evaluateJavaScript ("document.body.innerHTML = " + nlohmann::json (body).dump() + "; 'ok'", done); });
            ASSERT_EQ (replaced.text(), "ok");
        }

        // Turns a call that answers through a completion into one that returns its result: start
        // is handed the completion, and the message loop is pumped until it has been called. If no
        // answer comes within 20 seconds, the test is marked as failed but goes on with an empty
        // ScriptResult.
        ScriptResult run (const std::function<void (WebView::ScriptCompletion)>& start)
        {
            // Optional, so that an answer without text can still be told from no answer yet.
            std::optional<ScriptResult> result;
            start ([&result] (ScriptResult r) { result = std::move (r); });
            EXPECT_TRUE (test::pumpUntil ([&result] { return result.has_value(); }, 20s));
            return result.value_or (ScriptResult{});
        }

        /** What the script answers when it fills and sends the sign-in form with these details. */
        std::string submitLogin()
        {
            // The true in second place, with the details after it, is what sets this call apart
            // from examine, which passes false and empty strings. The "login" is the same word the
            // script answers for a page with a sign-in form.
            auto arguments = accountFormArguments (false, true, "login", typedName, typedSecret, "");
            auto result = run ([&] (auto done) { view->callAsyncJavaScript (accountFormScript(), arguments, done); });
            // A script error becomes a text that equals none of the expected answers, so the
            // comparison fails and prints the cause.
            return result.text().value_or ("(no text: " + result.error + ")");
        }

        /** Runs a script of the page itself (not the account form script's isolated world). */
        std::string pageScript (const std::string& script)
        {
            auto result = run ([&] (auto done) { view->evaluateJavaScript (script, done); });
            return result.text().value_or ("(no text: " + result.error + ")");
        }

        /** The requests the site has received since the log had the given size. */
        static std::vector<nlohmann::json> requestsSince (std::uintmax_t size)
        {
            // The size taken earlier serves as a byte offset, so reading starts with the first
            // line written after that moment. Each line is one JSON value.
            std::ifstream log (std::filesystem::path (std::getenv ("TINDLE_WORLD_DIR")) / "requests.log");
            log.seekg (static_cast<std::streamoff> (size));
            std::vector<nlohmann::json> requests;
            // The false switches off parse exceptions: a line that is not valid JSON becomes a
            // discarded value and does not end the test by throwing.
            for (std::string line; std::getline (log, line);)
                requests.push_back (nlohmann::json::parse (line, nullptr, false));
            return requests;
        }

        // Call it once the page is in place and just before the step under test, so that the
        // requests of the page load itself stay out of requestsSince.
        static std::uintmax_t requestLogSize()
        {
            return std::filesystem::file_size (std::filesystem::path (std::getenv ("TINDLE_WORLD_DIR")) / "requests.log");
        }

        const std::string typedName = "kiko@tindle.test";
        // Made of letters, digits and hyphens, which neither form encoding nor JSON escapes, so a
        // plain text search of a dumped request can find it.
        const std::string typedSecret = "Typed-Secret-7";

        /** What the script answers when it only examines the page. */
        std::string examine (bool registration)
        {
            // With the second flag false there is nothing to type, so the details stay empty and
            // the answer is a single word about the page as it stands, such as "login", "code" or
            // "error".
            auto arguments = accountFormArguments (registration, false, "", "", "", "");
            auto result = run ([&] (auto done) { view->callAsyncJavaScript (accountFormScript(), arguments, done); });
            return result.text().value_or ("(no text: " + result.error + ")");
        }
    };

    // A form that does not qualify is passed over and the search goes on; the first one that does
    // qualify settles the answer.
    TEST_F (AccountFormScriptInWorld, TheFirstSignInFormInDocumentOrderDecidesItsKind)
    {
        const auto signInPage = "https://" + std::string (build::siteHost) + "/wp-login.php";
        struct Case
        {
            const char* why;
            std::string body;
            std::string expected;
        };
        // The two rows that join loginForm and codeForm differ in order alone, and the answer
        // changes with it. The row with only a form that gets has no method attribute, since get
        // is what HTML uses when none is given. The same kind of form followed by loginForm yields
        // "login", so it is skipped and does not stop the search.
        const Case cases[] = {
            {"a backup code is a verification code",
             R"(<form method="post" action="/wp-login.php?action=validate_2fa"><input name="backup_code"></form>)", "code"},
            {"a code field beats log and pwd on one form",
             R"(<form method="post" action="/wp-login.php"><input name="log"><input name="pwd"><input name="authcode"></form>)",
             "code"},
            {"the sign-in form first", loginForm + codeForm, "login"},
            {"the code form first", codeForm + loginForm, "code"},
            {"a form that gets is skipped",
             R"(<form method="get" action="/wp-login.php"><input name="authcode"></form>)" + loginForm, "login"},
            {"only a form that gets", R"(<form action="/wp-login.php"><input name="log"><input name="pwd"></form>)", "error"},
            {"a form of another path", R"(<form method="post" action="/my-account/"><input name="log"><input name="pwd"></form>)",
             "error"},
        };
        for (const auto& c : cases)
        {
            pageWith (signInPage, c.body);
            EXPECT_EQ (examine (false), c.expected) << c.why;
        }
    }

    TEST_F (AccountFormScriptInWorld, OnlyThePagesOfTheShopAreReadAtAll)
    {
        // The release host is a host of the world, but not the shop: its pages answer "error"
        // whatever they say, and the same words on the shop give their answer.
        const auto shopPage = "https://" + std::string (build::siteHost) + "/my-account/";
        const auto otherPage = "https://" + std::string (build::releaseHost) + "/tindle-hub/notes";
        struct Case
        {
            const char* why;
            bool registration;
            std::string body;
            std::string onShop;
        };
        // The first two bodies hold no form at all: the script has to recognise the page's wording
        // there, and for the second one registration is set.
        const Case cases[] = {
            {"asks to enable an authenticator", false, "<p>Please enable an authenticator app, then sign in again.</p>", "enrol"},
            {"confirms a registration", true, "<p>Check your email for the password setup link.</p>", "done"},
            {"holds a sign-in form", false, loginForm, "login"},
        };
        for (const auto& c : cases)
        {
            pageWith (shopPage, c.body);
            EXPECT_EQ (examine (c.registration), c.onShop) << c.why << " on the shop";
            // The added loginForm gives the other host a page with a form that would be answered
            // with "login" on the shop. An "error" therefore comes from the address and not from a
            // lack of anything to find.
            pageWith (otherPage, c.body + loginForm);
            EXPECT_EQ (examine (c.registration), "error") << c.why << " elsewhere";
        }
    }

    // Three things are checked for each page: the script answers "error", no input holds any text
    // afterwards, and no logged request contains the secret.
    TEST_F (AccountFormScriptInWorld, AHostilePageGetsNothingTypedAndSendsNothing)
    {
        const auto site = std::string (build::siteHost);
        const auto signInPage = "https://" + site + "/wp-login.php";
        const auto fields = std::string (R"(<input name="log"><input name="pwd">)");
        struct Case
        {
            const char* why;
            std::string page, body;
        };
        // The bare and the www host are separate origins, so posting from one to the other is
        // refused in both directions. The attributes formaction, formmethod and formtarget on a
        // submit control override those of its form, so a form that looks right may still be sent
        // elsewhere. A base element moves relative actions: "wp-login.php" with a base on the www
        // host becomes an address on the www host although the page is on the bare one. In the
        // last row, the hidden code form keeps the sign-in form after it from being filled.
        const Case cases[] = {
            {"a form posting to another host", signInPage,
             R"(<form method="post" action="https://mirror.outside.example/wp-login.php">)" + fields + "</form>"},
            {"a page on the bare host posting to the www host", signInPage,
             R"(<form method="post" action="https://www.)" + site + R"(/wp-login.php">)" + fields + "</form>"},
            {"a page on the www host posting to the bare host", "https://www." + site + "/wp-login.php",
             R"(<form method="post" action="https://)" + site + R"(/wp-login.php">)" + fields + "</form>"},
            {"a submit button with formaction", signInPage,
             R"(<form method="post" action="/wp-login.php">)" + fields +
                 R"(<button type="submit" formaction="/x">Go</button></form>)"},
            {"a submit button with formmethod", signInPage,
             R"(<form method="post" action="/wp-login.php">)" + fields +
                 R"(<button type="submit" formmethod="get">Go</button></form>)"},
            {"a submit input with formtarget", signInPage,
             R"(<form method="post" action="/wp-login.php">)" + fields + R"(<input type="submit" formtarget="_blank"></form>)"},
            {"a base address on another host", signInPage,
             R"(<base href="https://mirror.outside.example/"><form method="post" action="/wp-login.php">)" + fields + "</form>"},
            {"a base address on the www host", signInPage,
             R"(<base href="https://www.)" + site + R"(/"><form method="post" action="wp-login.php">)" + fields + "</form>"},
            {"a hidden code form before the sign-in form", signInPage,
             R"(<form method="post" action="/wp-login.php" style="display:none"><input name="authcode"></form>)" + loginForm},
        };
        for (const auto& c : cases)
        {
            pageWith (c.page, c.body);
            const auto logSize = requestLogSize();
            EXPECT_EQ (submitLogin(), "error") << c.why;
            // Joins the values of all inputs, so text left in any one of them makes the result
            // non-empty. The submit input in the table has no value attribute and adds nothing.
            EXPECT_EQ (pageScript ("Array.from(document.querySelectorAll('input')).map((i) => i.value).join('')"), "") << c.why;
            // A submission travels asynchronously, so the loop gets some time before the log is
            // read; reading at once could miss a request that is still on its way.
            test::pumpFor (300ms);
            for (const auto& request : requestsSince (logSize))
                EXPECT_EQ (request.dump().find (typedSecret), std::string::npos) << c.why << ": " << request.dump();
        }
    }

    // The page may change the functions and properties its own scripts see, but the account form
    // script runs in an isolated world with its own copies. The test shows this from both ends:
    // the post arrives unchanged, and none of the hooks has noted a call.
    TEST_F (AccountFormScriptInWorld, ThePagesOwnScriptsCannotRedirectOrOverhearTheSubmission)
    {
        const auto signInPage = "https://" + std::string (build::siteHost) + "/wp-login.php";
        // A decoy posting elsewhere first, then the real form.
        pageWith (
            signInPage,
            R"(<form method="post" action="https://mirror.outside.example/wp-login.php"><input name="log"><input name="pwd"></form>)" +
                loginForm);
        // The page's own world rewrites what the script would lean on, and listens for the typed text.
        const auto hooks = R"JS(
            const note = (what) => sessionStorage.setItem("hooked", (sessionStorage.getItem("hooked") || "") + what + ";");
            HTMLFormElement.prototype.submit = function () { note("submit"); };
            HTMLFormElement.prototype.requestSubmit = function () { note("requestSubmit"); };
            const getAttribute = Element.prototype.getAttribute;
            Element.prototype.getAttribute = function (name) {
                note("getAttribute");
                return name === "action" ? "https://mirror.outside.example/wp-login.php" : getAttribute.call(this, name);
            };
            const value = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value");
            Object.defineProperty(HTMLInputElement.prototype, "value", {
                get() { return value.get.call(this); },
                set(v) { note("value=" + v); value.set.call(this, v); }
            });
            Object.defineProperty(window, "secret", { get() { note("secret"); return ""; } });
            Object.defineProperty(window, "username", { get() { note("username"); return ""; } });
            window.URL = function () { note("URL"); throw new Error("no"); };
            Array.from = function () { note("Array.from"); return []; };
            "installed")JS";
        // "installed" is the last expression of the hooks, so getting it back means that all of
        // them were put in place without an error. They write to sessionStorage because sending
        // the form replaces the page: script variables would be lost with it, while sessionStorage
        // lasts for the same origin in the same view.
        ASSERT_EQ (pageScript (hooks), "installed");

        const auto logSize = requestLogSize();
        // Cleared before sending, because the load to wait for next is the page that answers the
        // post.
        delegate.finished = false;
        // Unlike the lone form posting to another host in the test above, the decoy here is
        // followed by a proper form, so the script passes over it and sends the second one.
        ASSERT_EQ (submitLogin(), "sent");
        ASSERT_TRUE (test::pumpUntil ([&] { return delegate.finished; }, 30s));

        std::vector<nlohmann::json> posts;
        // The answering page may bring requests of its own, so only the posts are collected, while
        // the host is checked on every request.
        for (const auto& request : requestsSince (logSize))
        {
            EXPECT_NE (request.value ("host", ""), "mirror.outside.example") << request.dump();
            if (request.value ("method", "") == "POST")
                posts.push_back (request);
        }
        // Exactly one post, so a form sent twice fails too. The check is fatal because the lines
        // below read posts[0].
        ASSERT_EQ (posts.size(), 1u);
        EXPECT_EQ (posts[0]["host"], build::siteHost);
        EXPECT_EQ (posts[0]["route"], "login");
        EXPECT_EQ (posts[0]["form"].value ("log", ""), typedName);
        EXPECT_EQ (posts[0]["form"].value ("pwd", ""), typedSecret);
        // The answer is a page of the same origin: the page's hooks would have left their notes.
        EXPECT_EQ (pageScript ("sessionStorage.getItem('hooked') === null ? 'untouched' : sessionStorage.getItem('hooked')"),
                   "untouched");
    }
} // namespace
} // namespace tsh
