/*
 * Checks when a refresh counts as busy: while the catalogue is in flight or an account answer is
 * awaited, the latter for a limited time. The fixture's flag stands in for the catalogue, and 300
 * ms is the limit.
 */
#include "hub/RefreshActivity.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    struct Refresh : testing::Test
    {
        bool catalogueInFlight = false;
        RefreshActivity activity{[this] { return catalogueInFlight; }, std::chrono::milliseconds (300)};
    };

    TEST_F (Refresh, BusyUntilTheCatalogueAndTheAccountHaveAnswered)
    {
        catalogueInFlight = true;
        activity.begin (true);
        EXPECT_TRUE (activity.busy.get());

        activity.accountAnswered();
        EXPECT_TRUE (activity.busy.get()) << "the catalogue is still on its way";

        // Nothing notifies the activity of this change, so the test pumps messages until busy
        // drops.
        catalogueInFlight = false;
        EXPECT_TRUE (test::pumpUntil ([this] { return ! activity.busy.get(); }, std::chrono::seconds (2)));
    }

    TEST_F (Refresh, WithoutRequestsItIsNotBusyForLong)
    {
        activity.begin (false);
        EXPECT_FALSE (activity.busy.get());
    }

    TEST_F (Refresh, AnAccountAnswerThatNeverComesStopsCountingAfterTheLimit)
    {
        activity.begin (true);
        EXPECT_TRUE (activity.busy.get());
        // Half of the 300 ms limit: still busy, though accountAnswered() is never called.
        test::pumpFor (std::chrono::milliseconds (150));
        EXPECT_TRUE (activity.busy.get());
        EXPECT_TRUE (test::pumpUntil ([this] { return ! activity.busy.get(); }, std::chrono::seconds (2)));
    }
} // namespace
} // namespace tsh
