// The account form script in WebKitGTK, on pages of the demo world's stand-in site: which form
// decides, and which page may be read at all. The forms are put into a real page of the site, so
// the script sees the page's true address. Runs inside the world (site/world), under an X server.
#include "site/AccountForm.h"
#include "platform/WebView.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include "BuildSettings.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;

    /** Lets every navigation and response through: these tests look at the script, not the policy. */
    struct Permissive final : NavigationDelegate
    {
        bool finished = false;

        void decidePolicy (WebView&, const NavigationAction&, Decide decide) override { decide (NavigationPolicy::allow); }
        void decidePolicy (WebView&, const NavigationResponse&, Decide decide) override { decide (NavigationPolicy::allow); }
        void didFailProvisionalNavigation (WebView&, const NavigationError&) override {}
        void didFailNavigation (WebView&, const NavigationError&) override {}
        void webContentProcessDidTerminate (WebView&) override {}
        void didFinishNavigation (WebView&) override { finished = true; }
    };

    const std::string loginForm = R"(<form method="post" action="/wp-login.php"><input name="log"><input name="pwd"></form>)";
    const std::string codeForm = R"(<form method="post" action="/wp-login.php?action=validate_2fa"><input name="authcode"></form>)";

    struct AccountFormScriptInWorld : testing::Test
    {
        test::TempFolder folder;
        std::unique_ptr<WebEngine> engine = makeHelperWebEngine (helperBesideExecutable(), (folder / "web").string());
        std::unique_ptr<WebView> view = engine->makeView();
        Permissive delegate;

        void SetUp() override
        {
            ASSERT_NE (std::getenv ("TINDLE_WORLD_CONTROL"), nullptr) << "runs inside the demo world (site/world)";
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "WebKitGTK needs an X server";
            view->setNavigationDelegate (&delegate);
        }

        void TearDown() override
        {
            view.reset();
            engine.reset();
            test::pumpPending();
        }

        /** Loads a page of the world and replaces its body; the page's address stays. */
        void pageWith (const std::string& address, const std::string& body)
        {
            delegate.finished = false;
            view->load ({*Url::parse (address), CachePolicy::reloadIgnoringLocalCache, 20s});
            ASSERT_TRUE (test::pumpUntil ([&] { return delegate.finished; }, 30s)) << address;
            auto replaced = run ([&] (auto done)
                                 { view->evaluateJavaScript ("document.body.innerHTML = " + nlohmann::json (body).dump() + "; 'ok'", done); });
            ASSERT_EQ (replaced.text(), "ok");
        }

        ScriptResult run (const std::function<void (WebView::ScriptCompletion)>& start)
        {
            std::optional<ScriptResult> result;
            start ([&result] (ScriptResult r) { result = std::move (r); });
            EXPECT_TRUE (test::pumpUntil ([&result] { return result.has_value(); }, 20s));
            return result.value_or (ScriptResult {});
        }

        /** What the script answers when it only examines the page. */
        std::string examine (bool registration)
        {
            auto arguments = accountFormArguments (registration, false, "", "", "", "");
            auto result = run ([&] (auto done) { view->callAsyncJavaScript (accountFormScript(), arguments, done); });
            return result.text().value_or ("(no text: " + result.error + ")");
        }
    };

    TEST_F (AccountFormScriptInWorld, TheFirstSignInFormInDocumentOrderDecidesItsKind)
    {
        const auto signInPage = "https://" + std::string (build::siteHost) + "/wp-login.php";
        struct Case
        {
            const char* why;
            std::string body;
            std::string expected;
        };
        const Case cases[] = {
            {"a backup code is a verification code", R"(<form method="post" action="/wp-login.php?action=validate_2fa"><input name="backup_code"></form>)", "code"},
            {"a code field beats log and pwd on one form", R"(<form method="post" action="/wp-login.php"><input name="log"><input name="pwd"><input name="authcode"></form>)", "code"},
            {"the sign-in form first", loginForm + codeForm, "login"},
            {"the code form first", codeForm + loginForm, "code"},
            {"a form that gets is skipped", R"(<form method="get" action="/wp-login.php"><input name="authcode"></form>)" + loginForm, "login"},
            {"only a form that gets", R"(<form action="/wp-login.php"><input name="log"><input name="pwd"></form>)", "error"},
            {"a form of another path", R"(<form method="post" action="/my-account/"><input name="log"><input name="pwd"></form>)", "error"},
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
        const Case cases[] = {
            {"asks to enable an authenticator", false, "<p>Please enable an authenticator app, then sign in again.</p>", "enrol"},
            {"confirms a registration", true, "<p>Check your email for the password setup link.</p>", "done"},
            {"holds a sign-in form", false, loginForm, "login"},
        };
        for (const auto& c : cases)
        {
            pageWith (shopPage, c.body);
            EXPECT_EQ (examine (c.registration), c.onShop) << c.why << " on the shop";
            pageWith (otherPage, c.body + loginForm);
            EXPECT_EQ (examine (c.registration), "error") << c.why << " elsewhere";
        }
    }
} // namespace
} // namespace tsh
