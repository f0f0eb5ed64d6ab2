// The controller's web session when the web helper cannot be started at all (missing beside the
// program): every path ends as it does for an ended content process, and nothing waits forever.
#include "account/AccountPanel.h"
#include "site/AccountForm.h"
#include "site/SessionFlags.h"
#include "site/SiteAddresses.h"
#include "site/WebSessionRules.h"
#include "support/MessagePump.h"
#include "support/app/HubWithoutHelper.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;

    struct HubWithoutHelper : testing::Test, test::HubWithoutHelperParts
    {
        void SetUp() override { ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "the controller opens its window (Xvfb)"; }

        AccountPanel* panel() { return hub->accountPanel(); }
    };

    TEST_F (HubWithoutHelper, TheSheetOffersTryAgainInsteadOfConnectingForever)
    {
        launch();
        hub->signIn (false);
        ASSERT_NE (panel(), nullptr);
        EXPECT_EQ (panel()->status(), SessionMessages::connecting);

        ASSERT_TRUE (test::pumpUntil ([&] { return panel()->mode() == AccountMode::error; }, 2s)) << panel()->status();
        EXPECT_EQ (panel()->status(), "The account window was interrupted. Try again.");
        EXPECT_TRUE (panel()->retry.isVisible());

        // "Try again" tries to start the helper again, and tells the same.
        panel()->reload();
        EXPECT_EQ (panel()->mode(), AccountMode::empty);
        EXPECT_TRUE (test::pumpUntil ([&] { return panel()->mode() == AccountMode::error; }, 2s));
    }

    TEST_F (HubWithoutHelper, SignOutFinishesAsAFailedClearingWithOrWithoutASession)
    {
        for (bool signedIn : {false, true})
        {
            defaults.remove (SessionFlags::logoutPending); // left by the round before
            launch();
            if (signedIn) // a session whose logout link is used: the cookies are asked for first
                hub->model().session = AccountLibrary{"Demo Customer", endpoint ("logout"), {}};
            hub->signOut();
            EXPECT_TRUE (hub->clearingAccount);
            ASSERT_TRUE (test::pumpUntil ([&] { return ! hub->clearingAccount; }, 2s)) << "signed in: " << signedIn;
            // Not confirmed: the next launch clears again.
            EXPECT_TRUE (defaults.boolFor (SessionFlags::logoutPending));
            EXPECT_EQ (hub->model().message.get(), "Signed out.") << "signed in: " << signedIn;

            // Sign-in is no longer refused.
            hub->signIn (false);
            EXPECT_NE (hub->accountSheet(), nullptr);
            hub->closeAccount();
            hub.reset();
            test::pumpPending();
        }
    }

    TEST_F (HubWithoutHelper, ALaunchThatClearsOrRestoresEndsInsteadOfWaiting)
    {
        defaults.set (SessionFlags::logoutPending, true);
        launch();
        EXPECT_TRUE (hub->clearingAccount);
        ASSERT_TRUE (test::pumpUntil ([&] { return ! hub->clearingAccount; }, 2s));
        EXPECT_TRUE (defaults.boolFor (SessionFlags::logoutPending));
        hub.reset();
        test::pumpPending();

        defaults.remove (SessionFlags::logoutPending);
        defaults.set (SessionFlags::rememberAccount, true);
        launch();
        ASSERT_TRUE (
            test::pumpUntil ([&] { return hub->model().message.get() == "The account window was interrupted. Try again."; }, 2s))
            << hub->model().message.get();
        EXPECT_TRUE (defaults.boolFor (SessionFlags::rememberAccount)) << "the site session may well still be good";
    }
} // namespace
} // namespace tsh
