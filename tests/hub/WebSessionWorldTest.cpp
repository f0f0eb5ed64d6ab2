// The web session end to end: the controller, the real helper and WebKitGTK, against the demo
// world's stand-in site. Runs inside the world (site/world), under the tests' X server.
#include "WorldFixture.h"
#include "delivery/EffectDownload.h"
#include "site/SessionFlags.h"
#include "site/ShopDownloads.h"
#include "site/SiteAddresses.h"
#include "site/SiteContract.h"
#include "site/WebSessionRules.h"
#include "support/ProcessList.h"
#include <csignal>
#include <filesystem>
#include <fstream>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;
    using nlohmann::json;
    using test::WorldControl;

    /** A blocking GET with given headers, for checking what the site now answers. */
    long statusOf (const std::string& url, const std::vector<std::string>& headers)
    {
        // The handle frees itself on leaving the function; the header list is freed by hand, and
        // only after the transfer, because libcurl keeps a pointer to it and makes no copy.
        std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), &curl_easy_cleanup);
        curl_slist* list = nullptr;
        for (auto& header : headers)
            list = curl_slist_append (list, header.c_str());
        std::string ignored;
        curl_easy_setopt (curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt (curl.get(), CURLOPT_HTTPHEADER, list);
        // The body is collected and dropped: without a write function libcurl would print it to
        // the test's output.
        curl_easy_setopt (curl.get(), CURLOPT_WRITEFUNCTION, WorldControl::append);
        curl_easy_setopt (curl.get(), CURLOPT_WRITEDATA, &ignored);
        curl_easy_perform (curl.get());
        // Stays 0 when no answer came at all, which no HTTP status can be mistaken for.
        long status = 0;
        curl_easy_getinfo (curl.get(), CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all (list);
        return status;
    }

    // Adds to the world fixture the questions several tests here ask: which helper processes run,
    // whether the launch is over, and whether the shop's grants have joined the site's. Tests
    // launch for themselves, since many set a flag or a fault first.
    struct WebSessionInWorld : test::HubInWorld
    {
        /** The web helper processes this test started that are running now. */
        static std::vector<pid_t> helperProcesses()
        {
            std::vector<pid_t> found;
            // A helper that ended but was not yet collected by its parent is still listed as a
            // zombie. Counting it would keep the tests waiting for a helper that is gone.
            for (const auto& child : test::childProcesses())
                if (child.name == "tindle-hub-web" && ! child.zombie())
                    found.push_back (child.pid);
            return found;
        }

        /** Whether the launch's catalogue refresh and scan are over: what a launch does at once is done. */
        bool launchSettled()
        {
            // Both halves are needed: before the refresh begins nothing is being fetched either,
            // and only the filled product list tells that moment from the end.
            return test::pumpUntil ([&] { return ! model().fetchingCatalogue() && ! model().products.get().empty(); }, 20s);
        }

        // Waits until a grant with a shop link has arrived, up to 30 seconds. The site's own
        // grants come with the sign-in and have "action=tsh_fetch" in their links; the shop's are
        // added later and are known by "download_file=".
        bool hasShopGrants()
        {
            return test::pumpUntil (
                [&]
                {
                    // Read anew on every poll, because the session may be missing at first and its
                    // grants change when the shop's are merged in.
                    auto& session = model().session.get();
                    if (! session)
                        return false;
                    for (auto& grant : session->grants)
                        if (grant.url.text().find ("download_file=") != std::string::npos)
                            return true;
                    return false;
                },
                30s);
        }
    };

    // Sign-in and registration --------------------------------------------------------------

    TEST_F (WebSessionInWorld, SignsInWithAPassword)
    {
        launch();
        // A fatal assertion inside a helper function only leaves that function. The macro ends the
        // test as well, so the lines below do not use a panel that never opened.
        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        EXPECT_EQ (status(), "Enter your Tindle account details.");

        // The sign-in page was asked for with exactly the entry endpoint and the standard login.
        auto login = world.requests ("login");
        ASSERT_FALSE (login.empty());
        // The return address is percent-encoded so that it stays one parameter: "%3A%2F%2F" is
        // "://", "%3F" is "?" and "%3D" is "=". Its own "?action=tsh_entry" thus belongs to the
        // entry endpoint, while "&wpaas-standard-login=1" belongs to the login page.
        EXPECT_EQ (login[0]["path"], "/wp-login.php?redirect_to=https%3A%2F%2F" + std::string (build::siteHost) +
                                         "%2Fwp-admin%2Fadmin-post.php%3Faction%3Dtsh_entry&wpaas-standard-login=1");

        ASSERT_NO_FATAL_FAILURE (submitDemoDetails());
        EXPECT_EQ (model().session.get()->account, "Demo Customer");
        EXPECT_FALSE (model().session.get()->grants.empty());
        // This stored flag is what makes a later launch restore the session.
        EXPECT_TRUE (defaults.boolFor (SessionFlags::rememberAccount));
    }

    // The password is only the first of two steps: the same panel changes from the login mode to
    // the code mode, and the session comes after the second send.
    TEST_F (WebSessionInWorld, SignsInWithAVerificationCode)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        sendDetails ("twofactor", "tindle-demo");
        ASSERT_TRUE (inMode ("code")) << status();
        EXPECT_EQ (status(), "Enter the verification code for your Tindle account.");
        EXPECT_TRUE (panel()->code.isVisible());
        EXPECT_FALSE (panel()->email.isVisible());
        // The false argument leaves out focus held by a child component: the code field itself
        // must have it, ready for typing.
        EXPECT_TRUE (panel()->code.hasKeyboardFocus (false));

        panel()->code.setText ("424242");
        panel()->send();
        EXPECT_TRUE (signedIn()) << status();
        EXPECT_EQ (model().session.get()->account, "Two Factor Customer");
    }

    TEST_F (WebSessionInWorld, SignsInWithABackupCode)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        sendDetails ("backup@example.com", "tindle-demo");
        ASSERT_TRUE (inMode ("code")) << status();
        // The site's form has no "authcode": the code goes into its "backup_code" field.
        panel()->code.setText ("27182818");
        panel()->send();
        EXPECT_TRUE (signedIn()) << status();
        auto posted = world.requests ("login");
        ASSERT_FALSE (posted.empty());
        // The last login request is the one that carried the code. Asking with a default gives an
        // empty string when the field is missing, so the test fails with a plain comparison.
        EXPECT_EQ (posted.back()["form"].value ("backup_code", ""), "27182818");
    }

    TEST_F (WebSessionInWorld, AWrongPasswordAsksAgainWithAnEmptyPasswordField)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        sendDetails ("demo", "wrong-password");
        // Checked before any further pumping here: the panel shows that it is waiting as soon as
        // the details are sent.
        EXPECT_EQ (panel()->mode(), "waiting");
        // Waits for the text and not for the mode, since "login" was also the mode before sending
        // and would not tell the site's refusal from the first form.
        ASSERT_TRUE (test::pumpUntil ([&] { return status() == "Please check your account details and try again."; }, 30s))
            << status();
        EXPECT_EQ (panel()->mode(), "login");
        EXPECT_EQ (panel()->passwordText(), "");
        EXPECT_FALSE (model().session.get());
    }

    // Ends in the error mode, not back in the login form: entering the details again would not
    // help until the account is changed, so the panel offers its retry button.
    TEST_F (WebSessionInWorld, AnAccountWithoutAnAuthenticatorIsToldToEnableOne)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        sendDetails ("enrol", "tindle-demo");
        ASSERT_TRUE (inMode ("error")) << status();
        EXPECT_EQ (status(), "Enable an authenticator in your Tindle account security settings, then sign in again.");
        EXPECT_TRUE (panel()->retry.isVisible());
    }

    TEST_F (WebSessionInWorld, RegistersWithTheRegisterAction)
    {
        launch();
        // The argument chooses what the sheet is for: true opens registration, false the sign-in.
        hub->signIn (true);
        ASSERT_TRUE (inMode ("register")) << status();
        EXPECT_FALSE (panel()->password.isVisible());
        panel()->email.setText ("first.timer@example.com");
        panel()->send();
        ASSERT_TRUE (inMode ("done")) << status();
        EXPECT_EQ (status(), "Check your email for your password setup link.");
        // Comparing with a list of one also shows that the address was sent once and not twice.
        EXPECT_EQ (world.call ("GET", "/registrations"), json::array ({"first.timer@example.com"}));
        EXPECT_FALSE (world.requests ("register").empty());
    }

    // The counterpart of the test above: with the register action missing, the form is taken from
    // the customer area. The user sees the same modes and the registration still arrives.
    TEST_F (WebSessionInWorld, RegistersThroughTheCustomerAreaWhenTheActionIsMissing)
    {
        world.fault ({{"kind", "register-missing"}});
        launch();
        hub->signIn (true);
        ASSERT_TRUE (inMode ("register")) << status();
        // The customer area was already asked for when the form became ready, so the change of
        // page happens before anything is typed.
        EXPECT_FALSE (world.requests ("my-account").empty());
        panel()->email.setText ("fallback@example.com");
        panel()->send();
        ASSERT_TRUE (inMode ("done")) << status();
        EXPECT_EQ (world.call ("GET", "/registrations"), json::array ({"fallback@example.com"}));
    }

    TEST_F (WebSessionInWorld, APageRefusingTheFilledFormRestoresTheModeAndStatus)
    {
        launch();
        hub->signIn (true);
        ASSERT_TRUE (inMode ("register")) << status();
        // Kept so that the status can be compared with the one shown before sending, whatever its
        // wording.
        const auto before = status();
        // Text without an "@" is not an email address, so the page's form refuses it and no
        // request is sent.
        panel()->email.setText ("not-an-email-address");
        panel()->send();
        ASSERT_TRUE (test::pumpUntil ([&] { return panel()->mode() == "register" && status() == before; }, 30s)) << status();
        // The restored mode must also last: a late change, or a registration still on its way,
        // would show in this time.
        test::pumpFor (500ms);
        EXPECT_EQ (panel()->mode(), "register");
        EXPECT_TRUE (world.call ("GET", "/registrations").empty());
    }

    // The refusal comes while the page is examined, before the panel offers any field, so no
    // details can be typed for a form that posts elsewhere.
    TEST_F (WebSessionInWorld, AFormPostingToAnotherOriginIsNotUsed)
    {
        world.fault ({{"kind", "odd-form"}, {"how", "foreign"}});
        launch();
        hub->signIn (false);
        ASSERT_TRUE (inMode ("error")) << status();
        EXPECT_EQ (status(), "The Tindle account service could not complete this request. Please try again.");
    }

    // Here the page passes the first examination and the login form opens as usual. The button's
    // own action is found only when the details are to be sent, and the panel ends in its error
    // mode.
    TEST_F (WebSessionInWorld, AFormWhoseButtonOverridesItsActionIsNotSent)
    {
        world.fault ({{"kind", "odd-form"}, {"how", "formaction"}});
        launch();
        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        sendDetails ("demo", "tindle-demo");
        ASSERT_TRUE (inMode ("error")) << status();
        // Leaves time for a post to arrive, so that the list read next would contain it.
        test::pumpFor (500ms);
        for (auto& request : world.requests ("login"))
            EXPECT_EQ (request["method"], "GET"); // nothing was posted
        EXPECT_FALSE (model().session.get());
    }

    // Answers from the web view come later than the calls that ask for them. Two such answers are
    // made late on purpose, one by closing the panel and one by loading a newer page, and neither
    // may alter what is shown.
    TEST_F (WebSessionInWorld, LateResultsChangeNothing)
    {
        launch();
        hub->signIn (false);
        ASSERT_TRUE (inMode ("login")) << status();
        // A result for a panel that closed meanwhile.
        hub->accountForm (false);
        // Closed straight after the question, with no pumping between, so the answer finds no
        // panel. The second of pumping that follows lets it arrive.
        hub->closeAccount();
        test::pumpFor (1s);
        EXPECT_EQ (hub->accountPanel(), nullptr);

        // A result for a page the view has left: the newer page's own examination decides.
        hub->signIn (false);
        ASSERT_TRUE (inMode ("login")) << status();
        hub->accountForm (false);
        hub->loadAccount();
        // Loading again empties the mode at once. From here only the new page may bring the panel
        // back to "login".
        EXPECT_EQ (panel()->mode(), "");
        ASSERT_TRUE (inMode ("login")) << status();
        EXPECT_EQ (status(), "Enter your Tindle account details.");
    }

    TEST_F (WebSessionInWorld, OpeningTwiceOrWhileClearingDoesNothing)
    {
        launch();
        hub->signIn (false);
        auto* first = hub->accountPanel();
        hub->signIn (true);
        // The second call asked for registration, but the open panel stays, the same object and
        // still for signing in.
        EXPECT_EQ (hub->accountPanel(), first);
        EXPECT_FALSE (hub->accountPanel()->registration());
        hub->closeAccount();
        // No messages are pumped before the next sign-in, so the clearing is still going on when
        // it is pressed.
        hub->signOut();
        hub->signIn (false);
        EXPECT_EQ (hub->accountSheet(), nullptr);
    }

    // When the web helper runs ---------------------------------------------------------------

    TEST_F (WebSessionInWorld, ASignedOutLaunchStartsNoHelperUntilSignInIsPressed)
    {
        launch();
        // Without this wait an empty process list would prove little, as the launch might not have
        // got far enough to start a helper.
        ASSERT_TRUE (launchSettled());
        EXPECT_TRUE (helperProcesses().empty());

        hub->signIn (false);
        EXPECT_EQ (panel()->status(), "Connecting to Tindle\xe2\x80\xa6") << "told while the engine starts";
        // The process is started within signIn: it is counted before anything is pumped.
        EXPECT_EQ (helperProcesses().size(), 1u);
        ASSERT_TRUE (inMode ("login")) << status();
    }

    // Either flag alone needs the web engine at launch, one to restore the session and the other
    // to finish the clearing, so each is tried by itself.
    TEST_F (WebSessionInWorld, ARememberedSessionOrAnInterruptedSignOutStartsTheHelperAtLaunch)
    {
        for (const auto* flag : {SessionFlags::rememberAccount, SessionFlags::logoutPending})
        {
            defaults.set (flag, true);
            launch();
            EXPECT_EQ (helperProcesses().size(), 1u) << flag;
            // The controller goes before the flag is removed, and the engine is renewed last. The
            // next round then begins without this round's helper, and its count of one is its own.
            hub.reset();
            test::pumpPending();
            defaults.remove (flag);
            restartEngine();
        }
    }

    TEST_F (WebSessionInWorld, AConfirmedSignOutEndsTheHelperAndTheNextSignInStartsAnother)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        const auto during = helperProcesses();
        ASSERT_EQ (during.size(), 1u);

        hub->signOut();
        ASSERT_TRUE (test::pumpUntil ([&] { return ! hub->clearingAccount; }, 30s));
        EXPECT_FALSE (defaults.contains (SessionFlags::logoutPending));
        // The clearing ends before the process does, so its exit gets a wait of its own.
        EXPECT_TRUE (test::pumpUntil ([&] { return helperProcesses().empty(); }, 20s)) << "the helper is gone";

        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        const auto after = helperProcesses();
        ASSERT_EQ (after.size(), 1u);
        // A different process number shows that a new helper was started and the old one not kept.
        EXPECT_NE (after.front(), during.front());
    }

    TEST_F (WebSessionInWorld, AClearingAtLaunchEndsTheHelperOnceConfirmed)
    {
        // The flag alone stands for a sign-out that did not finish; no account was signed in
        // before.
        defaults.set (SessionFlags::logoutPending, true);
        launch();
        ASSERT_EQ (helperProcesses().size(), 1u);
        ASSERT_TRUE (test::pumpUntil ([&] { return ! hub->clearingAccount; }, 30s));
        // The removed flag is the sign that the clearing was confirmed. The helper, needed for the
        // clearing itself, is only then expected to go.
        EXPECT_FALSE (defaults.contains (SessionFlags::logoutPending));
        EXPECT_TRUE (test::pumpUntil ([&] { return helperProcesses().empty(); }, 20s));
    }

    // The account library --------------------------------------------------------------------

    TEST_F (WebSessionInWorld, TheRememberedSessionIsRestoredAtLaunchWithoutASheet)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        // A new helper: only cookies the store kept on disk survive, as between two runs; a session
        // cookie (signed in without "Remember me" ticked) would not.
        restartEngine();
        // Forgets the first sign-in's requests, so the login check at the end speaks of the second
        // launch alone.
        world.call ("DELETE", "/requests");

        launch();
        // Looked at both before and after the session is back: a sheet must not open while the
        // restoring runs.
        EXPECT_EQ (hub->accountSheet(), nullptr);
        ASSERT_TRUE (signedIn());
        EXPECT_EQ (hub->accountSheet(), nullptr);
        EXPECT_EQ (model().session.get()->account, "Demo Customer");
        EXPECT_FALSE (world.requests ("library").empty());
        EXPECT_TRUE (world.requests ("login").empty());
    }

    TEST_F (WebSessionInWorld, ALibraryPageThatIsNotJsonIsTheServiceUnavailable)
    {
        defaults.set (SessionFlags::rememberAccount, true);
        // With code 200 the request itself succeeds and only the content is wrong, so this reaches
        // the reading of the page and not the handling of HTTP errors.
        world.fault ({{"kind", "status"}, {"code", 200}, {"route", "library"}});
        launch();
        ASSERT_TRUE (test::pumpUntil (
            [&] { return model().message.get() == "The Hub account service is unavailable. Please try again."; }, 30s))
            << model().message.get();
        EXPECT_FALSE (model().session.get());
        // A failing service says nothing about the account, so the flag stays and a later launch
        // can try again.
        EXPECT_TRUE (defaults.boolFor (SessionFlags::rememberAccount));
    }

    TEST_F (WebSessionInWorld, AnEndedSiteSessionSignsOutOnRefresh)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        // Ends the session on the site only. The program still holds its cookies and learns of the
        // end from the answer to its refresh.
        world.call ("POST", "/sessions/expire");
        hub->refreshLibrary();
        ASSERT_TRUE (test::pumpUntil ([&] { return ! model().session.get(); }, 30s));
        EXPECT_EQ (model().message.get(), "Please sign in to reconnect your Tindle account.");
        // Unlike after a service failure, the flag goes: the site itself no longer knows the
        // session, so there is nothing to restore.
        EXPECT_FALSE (defaults.boolFor (SessionFlags::rememberAccount));
    }

    // An error of the server is not an answer about the account: the message names the status, and
    // the library already read stays usable.
    TEST_F (WebSessionInWorld, AServerErrorKeepsTheSessionAndShowsTheStatus)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        world.fault ({{"kind", "status"}, {"code", 500}, {"route", "library"}});
        hub->refreshLibrary();
        ASSERT_TRUE (test::pumpUntil (
            [&] { return model().message.get() == "Tindle could not open this request (HTTP 500). Please try again."; }, 30s))
            << model().message.get();
        EXPECT_TRUE (model().session.get());
    }

    TEST_F (WebSessionInWorld, RefreshWhileSignedOutAndNotRememberedAsksTheSiteForNoLibrary)
    {
        launch();
        // The launch's own catalogue refresh answered, so that the next one is not skipped as running.
        ASSERT_TRUE (test::pumpUntil (
            [&]
            {
                // Waits for the answer and not just the request: the first catalogue entry in the
                // world's list must carry its status.
                auto asked = world.requests ("catalogue");
                return ! asked.empty() && asked[0]["status"] == 200;
            },
            20s));
        // The site has answered, but the program still needs a moment to take the answer in and
        // end its refresh.
        test::pumpFor (1s);
        world.call ("DELETE", "/requests");
        hub->refreshLibrary();
        // The refresh itself runs: the catalogue is asked for again.
        ASSERT_TRUE (test::pumpUntil ([&] { return ! world.requests ("catalogue").empty(); }, 20s));
        // Nothing is expected to happen, so there is no event to wait for; this second is the
        // chance for a wrong request to be made.
        test::pumpFor (1s);
        EXPECT_TRUE (world.requests ("library").empty());
        EXPECT_TRUE (world.requests ("login").empty());
        EXPECT_FALSE (model().session.get());
        EXPECT_EQ (hub->accountSheet(), nullptr);
    }

    // Refreshing the library would need the same web view that shows the sign-in page. While the
    // sheet is open the view is left to it, even though a remembered account would otherwise be
    // restored.
    TEST_F (WebSessionInWorld, RefreshWhileTheSheetIsOpenLeavesTheSheetsPageAlone)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        defaults.set (SessionFlags::rememberAccount, true); // a refresh would otherwise restore
        world.call ("DELETE", "/requests");
        hub->refreshLibrary();
        test::pumpFor (2s);
        EXPECT_TRUE (world.requests ("library").empty());
        EXPECT_EQ (panel()->mode(), "login");
        // Asserted first because the next line reads through the optional address.
        ASSERT_TRUE (hub->webView()->url());
        EXPECT_EQ (hub->webView()->url()->path(), "/wp-login.php") << "the sign-in page is still the one loaded";
    }

    TEST_F (WebSessionInWorld, ClosingTheSheetReplacesTheWebViewOnlyWithoutASession)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        // Kept for comparison only; the view it points to is given up when the sheet closes and
        // must not be used through it.
        const auto* shown = hub->webView();
        hub->closeAccount();
        EXPECT_NE (hub->webView(), shown) << "given up: a fresh view, with nothing of the sign-in page";
        // The new view has loaded nothing yet, so it has no address.
        EXPECT_EQ (hub->webView()->url(), std::nullopt);

        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        const auto* signingIn = hub->webView();
        ASSERT_NO_FATAL_FAILURE (submitDemoDetails()); // the library read closes the sheet
        EXPECT_EQ (hub->webView(), signingIn) << "signed in: the view holding the session stays";
        EXPECT_TRUE (hasShopGrants()) << "and goes on to read the shop downloads";
    }

    // The merged list has two blocks, the site's grants and then the shop's. The test finds the
    // border between them and compares the second block with the release catalogue entry by entry.
    TEST_F (WebSessionInWorld, ShopDownloadsAreMergedAfterTheSiteGrantsOnePerRelease)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        ASSERT_TRUE (hasShopGrants());
        // A reference into the model. No messages are pumped from here on, so the list cannot be
        // replaced while it is read.
        const auto& grants = model().session.get()->grants;
        const auto& releases = EffectDownload::catalogue();
        ASSERT_FALSE (releases.empty());

        // The site's grants first, then one installer grant per verified release, in list order.
        size_t firstShop = 0;
        // Counts the site's grants: with two of them in front, firstShop ends at 2. The bound on
        // the size stops the search when there is no shop grant at all.
        while (firstShop < grants.size() && grants[firstShop].url.text().find ("download_file=") == std::string::npos)
            ++firstShop;
        // An exact count, so neither a missing release nor a second grant for one passes. It is
        // asserted because the loop below indexes both lists by it.
        ASSERT_EQ (grants.size() - firstShop, releases.size());
        for (size_t i = 0; i < releases.size(); ++i)
        {
            const auto& grant = grants[firstShop + i];
            EXPECT_EQ (grant.product, releases[i].product);
            EXPECT_EQ (grant.kind, "installer");
            EXPECT_EQ (grant.version, releases[i].version);
            EXPECT_EQ (grant.architecture, releases[i].architecture);
            EXPECT_TRUE (releases[i].matches (grant.url)) << grant.url.text();
        }
        // The other side of the border: everything in front of it must be a link of the site's own
        // download action.
        for (size_t i = 0; i < firstShop; ++i)
            EXPECT_NE (grants[i].url.text().find ("action=tsh_fetch"), std::string::npos);
    }

    TEST_F (WebSessionInWorld, ASlowDownloadsPageIsTheShopMessageNotAnInterruption)
    {
        // A watchdog far quicker than the page: only a helper that stops answering may trip it.
        restartEngine (HelperHeartbeat{200ms, 2s});
        world.fault ({{"kind", "stall"}, {"seconds", 20}, {"route", "downloads"}});
        // This 5 second time-out ends the wait for the page, which would take 20. The helper
        // spends longer than the watchdog's 2 seconds on it, which is what could make a busy
        // helper look like a hung one.
        launch (5s);
        ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        // The helper the sign-in started (a signed-out launch starts none), still waiting for the slow page.
        const auto helpers = helperProcesses();
        ASSERT_EQ (helpers.size(), 1u);
        // "Account verified." is what the sign-in leaves, so the first other text is the outcome
        // of the downloads page.
        ASSERT_TRUE (test::pumpUntil ([&] { return model().message.get() != "Account verified."; }, 15s))
            << model().message.get();
        EXPECT_EQ (model().message.get(), "Could not load your shop downloads. Choose Refresh to retry.");
        EXPECT_FALSE (world.requests ("downloads").empty());
        // The same process numbers as before: no helper was ended and started again in between.
        EXPECT_EQ (helperProcesses(), helpers) << "the helper was never taken for hung";
        ASSERT_TRUE (model().session.get());
        // The failure costs only the shop's part: the session stays, with none of the shop's links
        // in it.
        for (auto& grant : model().session.get()->grants)
            EXPECT_EQ (grant.url.text().find ("download_file="), std::string::npos);
    }

    // The shop's part fails here by its content and not by its time, with the same message and the
    // same result: the session and the site's own grants stay.
    TEST_F (WebSessionInWorld, AMissingCustomerAreaKeepsTheSiteGrants)
    {
        world.fault ({{"kind", "no-content"}});
        launch();
        ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        ASSERT_TRUE (test::pumpUntil (
            [&] { return model().message.get() == "Could not load your shop downloads. Choose Refresh to retry."; }, 30s))
            << model().message.get();
        ASSERT_TRUE (model().session.get());
        for (auto& grant : model().session.get()->grants)
            EXPECT_EQ (grant.url.text().find ("download_file="), std::string::npos);
    }

    TEST_F (WebSessionInWorld, SigningOutWhileTheShopScriptRunsDropsItsResult)
    {
        world.fault ({{"kind", "stall"}, {"seconds", 3}, {"route", "downloads"}});
        launch();
        ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        hub->signOut();
        // Longer than the page's 3 second stall, so the answer comes back after the sign-out,
        // while the test is still pumping.
        test::pumpFor (5s);
        EXPECT_FALSE (model().session.get());
        // The sign-out's message stands: the late answer neither brings the session back nor
        // writes a text of its own.
        EXPECT_EQ (model().message.get(), "Signed out.");
    }

    // Sign-out -------------------------------------------------------------------------------

    TEST_F (WebSessionInWorld, SignOutSendsTheMatchingCookiesOnceAndClearsEverything)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        ASSERT_TRUE (hasShopGrants());
        world.call ("DELETE", "/requests");
        hub->signOut();
        // The second call falls into the running clearing and must add nothing; the count of
        // logout requests below shows it.
        hub->signOut();
        EXPECT_EQ (model().message.get(), "Signed out.");
        EXPECT_FALSE (model().session.get());
        EXPECT_FALSE (defaults.boolFor (SessionFlags::rememberAccount));
        ASSERT_TRUE (test::pumpUntil ([&] { return ! hub->clearingAccount; }, 30s));
        EXPECT_FALSE (defaults.contains (SessionFlags::logoutPending));
        // Time for a second logout, or for the redirect being followed, to appear in the world's
        // list.
        test::pumpFor (500ms);

        auto logout = world.requests ("logout");
        ASSERT_EQ (logout.size(), 1u);
        EXPECT_EQ (logout[0]["status"], 302);
        std::string cookie = logout[0]["headers"].value ("Cookie", "");
        std::vector<std::string> names;
        // Cuts the header at "; " and keeps the names. For "a=1; b=2" the first turn finds the
        // separator at 3, keeps "a" and goes on at 5; the second finds none, keeps "b" and sets
        // start to the size, 8, which ends the loop.
        for (size_t start = 0; start < cookie.size();)
        {
            auto end = cookie.find ("; ", start);
            auto pair = cookie.substr (start, end == std::string::npos ? std::string::npos : end - start);
            names.push_back (pair.substr (0, pair.find ('=')));
            start = end == std::string::npos ? cookie.size() : end + 2;
        }
        // Sorted because the order of cookies in the header is not what is tested; the three names
        // then stand in alphabetical order.
        std::sort (names.begin(), names.end());
        // Exactly three: a cookie that does not belong to the logout address would make the list
        // longer.
        ASSERT_EQ (names.size(), 3u) << cookie;
        EXPECT_TRUE (names[0].starts_with ("wordpress_logged_in_")) << cookie;
        EXPECT_TRUE (names[1].starts_with ("wordpress_sec_")) << cookie;
        EXPECT_EQ (names[2], "wordpress_test_cookie");
        // The site's redirect after signing out was not followed.
        EXPECT_TRUE (world.requests ("home").empty());

        // The cookie store is empty, and the old session is over on the site.
        std::optional<std::optional<std::vector<WebCookie>>> cookies;
        // The outer optional tells whether the answer has come, the inner one whether it holds a
        // list. An empty store is thus not confused with a store that gave no answer.
        engine->dataStore().allCookies ([&cookies] (auto list) { cookies = std::move (list); });
        ASSERT_TRUE (test::pumpUntil ([&cookies] { return cookies.has_value(); }, 20s));
        ASSERT_TRUE (*cookies);
        EXPECT_TRUE ((*cookies)->empty());
        // Sends the old cookies once more from outside the program. The 401 shows that the site
        // ended the session, and not only that the program forgot it.
        EXPECT_EQ (statusOf (endpoint ("library").text(), {"Cookie: " + cookie}), 401);
    }

    TEST_F (WebSessionInWorld, SignOutWithoutASessionStillClears)
    {
        launch();
        hub->signOut();
        EXPECT_TRUE (hub->clearingAccount);
        // The flag is stored while the clearing still runs, so that a program ended in the middle
        // takes it up again at its next launch.
        EXPECT_TRUE (defaults.boolFor (SessionFlags::logoutPending));
        ASSERT_TRUE (test::pumpUntil ([&] { return ! hub->clearingAccount; }, 30s));
        EXPECT_FALSE (defaults.contains (SessionFlags::logoutPending));
        // With nobody signed in there is no session to end on the site; only the local data is
        // cleared.
        EXPECT_TRUE (world.requests ("logout").empty());
    }

    TEST_F (WebSessionInWorld, AnInterruptedSignOutIsClearedAtLaunchInsteadOfRestoring)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        // Takes the controller away without a sign-out, so the account stays remembered, as after
        // a normal exit.
        hub.reset();
        test::pumpPending();
        // As a sign-out killed after its first write leaves them: both flags set.
        defaults.set (SessionFlags::logoutPending, true);
        // Makes sure of the starting point: with only one flag set the test would not show which
        // of the two wins.
        ASSERT_TRUE (defaults.boolFor (SessionFlags::rememberAccount));
        world.call ("DELETE", "/requests");

        launch();
        // Checked straight after the launch: the clearing is chosen at once, before any library
        // could be asked for.
        EXPECT_TRUE (hub->clearingAccount);
        ASSERT_TRUE (test::pumpUntil ([&] { return ! hub->clearingAccount; }, 30s));
        EXPECT_FALSE (defaults.contains (SessionFlags::logoutPending));
        // Both flags are gone, so the launch after this one neither clears again nor restores.
        EXPECT_FALSE (defaults.contains (SessionFlags::rememberAccount));
        test::pumpFor (500ms);
        EXPECT_TRUE (world.requests ("library").empty());
        EXPECT_FALSE (model().session.get());
    }

    // Faults ---------------------------------------------------------------------------------

    TEST_F (WebSessionInWorld, AStalledSiteEndsInTheTimeOutMessage)
    {
        world.fault ({{"kind", "stall"}, {"seconds", 30}, {"route", "login"}});
        // The 3 second time-out runs out long before the site's 30 second stall. The wait for the
        // error mode is 20 seconds, so a late answer from the site cannot be what ends it.
        launch (3s);
        hub->signIn (false);
        ASSERT_TRUE (inMode ("error", 20s)) << status();
        EXPECT_EQ (status(), "Could not connect to Tindle. Check your internet connection and try again.");
    }

    // Differs from the stall above in that 600 bytes arrive first. The same time-out then gives
    // another text, because the site was reached and only the rest of the page is missing.
    TEST_F (WebSessionInWorld, APageThatStopsAfterItsFirstBytesCouldNotFinishLoading)
    {
        // The page has begun (committed), then the site goes quiet until the page's time-out.
        world.fault ({{"kind", "stall-body"}, {"route", "login"}, {"bytes", 600}, {"seconds", 30}});
        launch (3s);
        hub->signIn (false);
        ASSERT_TRUE (inMode ("error", 20s)) << status();
        EXPECT_EQ (status(), "The Tindle account page could not finish loading. Try again.");
    }

    TEST_F (WebSessionInWorld, ADroppedConnectionIsReported)
    {
        world.fault ({{"kind", "cut"}, {"route", "login"}, {"bytes", 200}});
        launch();
        hub->signIn (false);
        ASSERT_TRUE (inMode ("error")) << status();
        // Either text is right: it depends on whether the page had begun when the connection was
        // cut, which 200 bytes do not settle.
        EXPECT_TRUE (status() == "Could not connect to Tindle. Check your internet connection and try again." ||
                     status() == "The Tindle account page could not finish loading. Try again.")
            << status();
    }

    TEST_F (WebSessionInWorld, ARedirectToAnUntrustedHostIsCancelled)
    {
        world.fault ({{"kind", "foreign-redirect"}});
        launch();
        ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        ASSERT_TRUE (hasShopGrants()); // the shop downloads are read before the view moves on
        world.call ("DELETE", "/requests");
        // Emptied so that any text written by the cancelled navigation would show at the end.
        model().message = "";
        // The site's grants come first in the list, so front() is a link to its own download
        // action, the one the fault redirects.
        auto fetchLink = model().session.get()->grants.front().url;
        hub->webView()->load ({fetchLink, CachePolicy::protocolDefault, 20s});
        // The allowed request must have been made before the absence of the outside one means
        // anything.
        ASSERT_TRUE (test::pumpUntil ([&] { return ! world.requests ("fetch").empty(); }, 20s));
        test::pumpFor (1s);
        EXPECT_TRUE (world.requests ("outside").empty());
        EXPECT_EQ (model().message.get(), ""); // a cancelled navigation is silent
    }

    TEST_F (WebSessionInWorld, AFormPostingToANewWindowIsSentWithItsBodyInTheSameView)
    {
        launch();
        // Remembered so that the end of the test can show that no other view took its place.
        auto* view = hub->webView();
        view->load ({customerAreaAddress(), CachePolicy::reloadIgnoringLocalCache, 20s});
        // The view takes the new address when the load starts; the page's own document says when it is there.
        const auto expected = "complete " + customerAreaAddress().text();
        std::optional<ScriptResult> state;
        for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;
             test::pumpFor (100ms))
        {
            // Emptied before each question, so that an answer from an earlier turn is not taken
            // for this one's.
            state.reset();
            view->evaluateJavaScript ("document.readyState + ' ' + location.href",
                                      [&] (ScriptResult result) { state = std::move (result); });
            // Leaves the loop only for the finished page at the right address. An answer such as
            // "loading" with that address, or one from the page before, leads to another try.
            if (test::pumpUntil ([&] { return state.has_value(); }, 5s) && state->text() == expected)
                break;
        }
        // Checked again because the loop also ends when its 20 seconds are over.
        ASSERT_TRUE (state.has_value() && state->text() == expected);
        world.call ("DELETE", "/requests");

        // The page asks for a new window with a posted form; no window opens, the same view posts it.
        std::optional<ScriptResult> submitted;
        // The value of a script is that of its last expression, so "submitted" comes back once the
        // form was handed over. The request itself is still on its way then.
        view->evaluateJavaScript (R"JS(
            const form = document.createElement("form");
            form.method = "post";
            form.target = "_blank";
            form.action = "/wp-admin/admin-post.php?action=tsh_register";
            const email = document.createElement("input");
            email.name = "email";
            email.value = "new.window@example.com";
            form.appendChild(email);
            document.body.appendChild(form);
            form.submit();
            "submitted";
        )JS",
                                  [&] (ScriptResult result) { submitted = std::move (result); });
        ASSERT_TRUE (test::pumpUntil ([&] { return submitted.has_value(); }, 20s));

        ASSERT_TRUE (test::pumpUntil ([&] { return ! world.call ("GET", "/registrations").empty(); }, 20s));
        EXPECT_EQ (world.call ("GET", "/registrations"), json::array ({"new.window@example.com"}));
        auto register_ = world.requests ("register");
        // One posted request: the form was not sent a second time by loading its address again.
        ASSERT_EQ (register_.size(), 1u);
        EXPECT_EQ (register_[0]["method"], "POST");
        EXPECT_EQ (hub->webView(), view);
        EXPECT_TRUE (test::pumpUntil ([&] { return view->url() == registrationAddress(); }, 20s));
    }

    // Ends the helper from outside while the login form is open. The panel must notice, show its
    // error and, on reloading, get a working page from a helper again, up to a full sign-in.
    TEST_F (WebSessionInWorld, AKilledHelperInterruptsTheSheetAndTryAgainWorks)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        bool killed = false;
        for (auto pid : helperProcesses())
            killed = ::kill (pid, SIGKILL) == 0 || killed;
        ASSERT_TRUE (killed);
        ASSERT_TRUE (inMode ("error")) << status();
        EXPECT_EQ (status(), "The account window was interrupted. Try again.");

        panel()->reload();
        ASSERT_TRUE (inMode ("login")) << status();
        ASSERT_NO_FATAL_FAILURE (submitDemoDetails());
    }

    // Secrets --------------------------------------------------------------------------------

    TEST_F (WebSessionInWorld, NoFileWrittenHoldsTheTypedPasswordOrCode)
    {
        launch();
        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        sendDetails ("twofactor", "tindle-demo");
        ASSERT_TRUE (inMode ("code")) << status();
        EXPECT_EQ (panel()->passwordText(), ""); // emptied once the form was sent
        panel()->code.setText ("424242");
        panel()->send();
        ASSERT_TRUE (signedIn()) << status();
        ASSERT_TRUE (hasShopGrants());
        hub.reset(); // the helper ends and writes out its store
        test::pumpPending();
        // The engine goes after the controller that uses it, and before the search, so the files
        // are read in their final state.
        engine.reset();

        size_t files = 0;
        for (auto& entry : std::filesystem::recursive_directory_iterator (folder.path()))
        {
            if (! entry.is_regular_file())
                continue;
            ++files;
            // Binary, so the bytes are searched just as they lie on disk.
            std::ifstream in (entry.path(), std::ios::binary);
            // The extra parentheses around the first iterator keep this from being read as the
            // declaration of a function.
            std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
            EXPECT_EQ (bytes.find ("tindle-demo"), std::string::npos) << entry.path();
            EXPECT_EQ (bytes.find ("424242"), std::string::npos) << entry.path();
        }
        // Guards the search itself: in an empty folder, or the wrong one, it would find nothing
        // and pass.
        EXPECT_GT (files, 2u); // the settings and the web data folder were written
    }
} // namespace
} // namespace tsh
