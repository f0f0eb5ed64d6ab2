// The download list's records and rules: newest first, at most two at once and the rest in order,
// speed and time left from the progress reports, and what each entry offers.
#include "delivery/DownloadList.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;

    // Keeps the order of entries(), so comparing the result checks the order as well as the
    // contents.
    std::vector<std::string> products (const DownloadList& list)
    {
        std::vector<std::string> ids;
        for (const auto& e : list.entries())
            ids.push_back (e.product);
        return ids;
    }

    TEST (DownloadList, NewestFirstAtMostTwoAtOnceAndTheRestInOrder)
    {
        DownloadList list;
        auto a = list.add ("kelphall", "Kelp Hall.pkg");
        auto b = list.add ("fernloft", "Fernloft.pkg");
        auto c = list.add ("lanternverb", "Lanternverb.pkg");
        auto d = list.add ("track-nest", "TrackNest.pkg");
        EXPECT_EQ (products (list), (std::vector<std::string>{"track-nest", "lanternverb", "fernloft", "kelphall"}));
        // The entries run newest first but places are given oldest first: with four queued and two
        // places free, only a and b are offered.
        EXPECT_EQ (list.startable(), (std::vector<std::uint64_t>{a, b}));

        list.started (a);
        list.started (b);
        EXPECT_TRUE (list.startable().empty()) << "two download at once";
        EXPECT_FALSE (list.mayStart (c));
        // Only queued entries ahead count. The two running downloads are left out, so c has 0
        // before it and d has 1, which is c.
        EXPECT_EQ (list.waitingBefore (c), 0u);
        EXPECT_EQ (list.waitingBefore (d), 1u);
        EXPECT_EQ (downloadStateText (*list.find (c)), "Waiting for other downloads");

        // The second download ends while the first still runs, so one of the two places is free
        // and startable offers one id, not two.
        list.ended (b, DownloadState::saved);
        EXPECT_EQ (list.startable(), std::vector<std::uint64_t>{c}) << "the oldest waiting one takes the place";
        // An entry can be ended without having started. Cancelling c takes it out of the queue,
        // and d moves up to the one free place.
        list.ended (c, DownloadState::cancelled);
        EXPECT_EQ (list.startable(), std::vector<std::uint64_t>{d});
    }

    TEST (DownloadList, AnInterruptedTransferAskedAgainQueuesBehindTheOthers)
    {
        DownloadList list;
        auto a = list.add ("kelphall", "Kelp Hall.pkg");
        list.started (a);
        auto b = list.add ("fernloft", "Fernloft.pkg");
        list.started (b);
        auto c = list.add ("lanternverb", "Lanternverb.pkg");
        // This frees one place while b keeps the other, so the startable check below has room for
        // exactly one id and shows who is next.
        list.ended (a, DownloadState::interrupted, "Download interrupted for kelphall. Try again from your library.");
        EXPECT_TRUE (list.find (a)->canResume());
        EXPECT_TRUE (list.find (a)->canCancel()) << "its hidden file can be given up";
        // Being added first no longer counts for a: requeued puts it behind c, although its entry
        // is older.
        list.requeued (a);
        EXPECT_EQ (list.find (a)->state, DownloadState::queued);
        EXPECT_EQ (list.startable(), std::vector<std::uint64_t>{c}) << "asked again, it comes after the one already waiting";
        list.requeued (b);
        EXPECT_EQ (list.find (b)->state, DownloadState::downloading) << "only an interrupted transfer is asked again";
    }

    TEST (DownloadList, SpeedAndTimeLeftComeFromTheReportsWhileDownloading)
    {
        DownloadList list;
        auto a = list.add ("kelphall", "Kelp Hall.pkg");
        list.started (a);
        // The reports carry their own times, so the intervals are exactly one second and the test
        // never sleeps.
        const auto t0 = DownloadList::Clock::time_point{} + 1h;
        list.progressed (a, 0, 10'000'000, t0);
        EXPECT_FALSE (list.find (a)->bytesPerSecond.has_value()) << "one report measures nothing";
        EXPECT_FALSE (list.find (a)->timeLeft().has_value());
        // 2,000,000 bytes in one second give the speed, and the 8,000,000 bytes left at that speed
        // take 4 seconds.
        list.progressed (a, 2'000'000, 10'000'000, t0 + 1s);
        EXPECT_DOUBLE_EQ (*list.find (a)->bytesPerSecond, 2'000'000.0);
        EXPECT_EQ (list.find (a)->timeLeft(), 4s);
        // This second brought only 1,000,000 bytes. The old speed weighs 0.7 and the new one 0.3,
        // so the result is 1,700,000 bytes per second.
        list.progressed (a, 3'000'000, 10'000'000, t0 + 2s);
        EXPECT_DOUBLE_EQ (*list.find (a)->bytesPerSecond, 2'000'000.0 * 0.7 + 1'000'000.0 * 0.3) << "smoothed";
        EXPECT_EQ (list.find (a)->bytes, 3'000'000);

        auto unsized = list.add ("fernloft", "Fernloft.pkg");
        list.started (unsized);
        // Without a total the speed can still be measured, since it needs only bytes and times,
        // but there is no remainder to divide by it.
        list.progressed (unsized, 0, std::nullopt, t0);
        list.progressed (unsized, 1000, std::nullopt, t0 + 1s);
        EXPECT_TRUE (list.find (unsized)->bytesPerSecond.has_value());
        EXPECT_FALSE (list.find (unsized)->timeLeft().has_value()) << "no size, no time left";

        // The entry still had a size and a speed from its reports, so it is the change of state
        // that takes the time left away.
        list.ended (a, DownloadState::verifying);
        EXPECT_FALSE (list.find (a)->timeLeft().has_value());
    }

    TEST (DownloadList, EachStateSaysWhatItIsAndOffersWhatCanBeDone)
    {
        struct Case
        {
            DownloadState state;
            std::string message, text;
            bool cancel, resume, reveal;
        };
        // Cancelling is offered while queued, downloading or interrupted, but not while checking.
        // Resuming belongs to interrupted alone, and showing the file to saved and handedOff. The
        // failed row also shows its message being joined to the state text.
        const Case cases[] = {
            {DownloadState::queued, "", "Waiting for other downloads", true, false, false},
            {DownloadState::downloading, "", "Downloading", true, false, false},
            {DownloadState::verifying, "", "Checking\xe2\x80\xa6", false, false, false},
            {DownloadState::saved, "", "Saved", false, false, true},
            {DownloadState::handedOff, "", "Handed to the installer", false, false, true},
            {DownloadState::interrupted, "", "Interrupted", true, true, false},
            {DownloadState::cancelled, "", "Cancelled", false, false, false},
            {DownloadState::failed, "Choose a new filename and try again.", "Failed: Choose a new filename and try again.", false,
             false, false},
        };
        for (const auto& c : cases)
        {
            DownloadEntry e;
            e.state = c.state;
            e.message = c.message;
            // Each row gets a file, so the answer of canReveal differs by state alone. The entry
            // after the loop covers the other half, a saved state with no file.
            e.file = "/home/someone/Downloads/Kelp Hall.pkg";
            EXPECT_EQ (downloadStateText (e), c.text);
            EXPECT_EQ (e.canCancel(), c.cancel) << c.text;
            EXPECT_EQ (e.canResume(), c.resume) << c.text;
            EXPECT_EQ (e.canReveal(), c.reveal) << c.text;
        }
        DownloadEntry unsaved;
        unsaved.state = DownloadState::saved;
        EXPECT_FALSE (unsaved.canReveal()) << "nothing to show without a file";
    }
} // namespace
} // namespace tsh
