// Downloads end to end: the controller, the real helper's cookies and the download layer, against
// the demo world's shop and storage hosts. Runs inside the world (site/world).
#include "WorldFixture.h"
#include "ui/sheets/SaveDestinationSheet.h"

#include <fstream>

namespace tsh
{
namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    using test::pumpUntil;

    // The first text is expected where an answer is refused as not being the file, the second
    // where a transfer breaks off under way.
    const std::string unavailable = "Download unavailable for kelphall. Refresh the library to retry.";
    const std::string interrupted = "Download interrupted for kelphall. Try again from your library.";

    // Every test starts with the program launched, the demo account signed in and the kelphall row
    // being recorded. The tests set their faults in their own bodies, after this, so the sign-in
    // itself runs without them.
    struct TransfersInWorld : test::HubInWorld
    {
        std::vector<std::string> statuses; // every text the kelphall row showed, in order
        // Declared after statuses and so destroyed before it: the vector handed to recordStatuses
        // still exists when this goes.
        Observation watching;

        // The environment is moved into launch, so the time-out and the pauses must be set before
        // it. Recording starts before the sign-in, ahead of the first fetch, so that statuses[0]
        // is the first text a download gives the row.
        void SetUp() override
        {
            HubInWorld::SetUp();
            auto env = environment();
            // Much shorter than the 20 seconds the stall faults hold a body back, so a stalled
            // transfer ends by this time-out and not by the body going on.
            env.downloadTimeout = 3s;
            env.retryPauses = retryPauses();
            launch (std::move (env));
            watching = recordStatuses ("kelphall", statuses);
            signInAsDemo();
        }

        /** No new tries of their own here: a broken-off transfer waits for the user at once. */
        virtual std::vector<std::chrono::milliseconds> retryPauses() const { return {}; }

        // Pumps messages until a save sheet is up; false means none came within 20 seconds.
        bool sheetShown()
        {
            return pumpUntil ([&] { return hub->saveSheet() != nullptr; }, 20s);
        }

        // Counts the sheets among the window's own children, because saveSheet() gives a single
        // pointer and could not reveal a second sheet lying over the first.
        int sheetsOnWindow()
        {
            int count = 0;
            for (auto* child : hub->window()->getChildren())
                count += dynamic_cast<SaveDestinationSheet*> (child) != nullptr ? 1 : 0;
            return count;
        }
    };

    TEST_F (TransfersInWorld, DownloadsAGrantWithProgressToSaved)
    {
        hub->fetch (installerOf ("kelphall"), false);
        saveAs ("Kelp Hall.pkg");
        ASSERT_TRUE (said ("Saved Kelp Hall.pkg")) << model().message.get();

        // The shortest good run has four texts: the request, "0%", "100%" and "-". The count is
        // asserted first because size() - 2 is unsigned and would wrap round on a list of fewer
        // than two.
        ASSERT_GE (statuses.size(), 4u);
        // The escaped bytes are the UTF-8 form of the ellipsis character.
        EXPECT_EQ (statuses[0], "Requesting\xe2\x80\xa6");
        EXPECT_EQ (statuses[1], "0%");
        EXPECT_EQ (statuses[statuses.size() - 2], "100%");
        EXPECT_EQ (statuses.back(), "-");
        // Compares the whole folder, so a hidden part file left beside the finished one would fail
        // here too.
        EXPECT_EQ (downloads.entries(), std::vector<std::string>{"Kelp Hall.pkg"});
        EXPECT_GT (fs::file_size (downloads / "Kelp Hall.pkg"), 0u);
        EXPECT_TRUE (hub->runningTransfers().empty());
        EXPECT_FALSE (world.requests ("storage").empty()) << "the shop's link led to storage";
    }

    // Runs one download per fault against the same signed-in program. The refused answers must end
    // in the message with no sheet open, while a 204 counts as a file without content that can be
    // saved.
    TEST_F (TransfersInWorld, AnswersThatAreNotTheFileEndWithoutASheetAndA204Passes)
    {
        struct Case
        {
            nlohmann::json fault;
            bool passes;
        };
        const Case cases[] = {
            {{{"kind", "html"}}, false},
            {{{"kind", "json"}}, false},
            {{{"kind", "status"}, {"code", 404}, {"route", "storage"}}, false},
            {{{"kind", "status"}, {"code", 500}, {"route", "storage"}}, false},
            {{{"kind", "status"}, {"code", 204}, {"route", "storage"}}, true},
        };
        for (const auto& [fault, passes] : cases)
        {
            // Each round starts clean: the last fault would otherwise still apply, and the four
            // refused cases expect the same text, so a message left from one round would satisfy
            // the next at once.
            world.clearFaults();
            world.fault (fault);
            model().message = "";
            hub->fetch (installerOf ("kelphall"), false);
            if (passes)
            {
                saveAs ("empty.pkg");
                EXPECT_TRUE (said ("Saved empty.pkg")) << fault.dump();
                // Removed here because the check after the branches expects an empty folder in
                // every round.
                fs::remove (downloads / "empty.pkg");
            }
            else
            {
                EXPECT_TRUE (said (unavailable)) << fault.dump() << ": " << model().message.get();
                EXPECT_EQ (hub->saveSheet(), nullptr) << fault.dump();
            }
            EXPECT_TRUE (downloads.entries().empty()) << fault.dump();
        }
    }

    TEST_F (TransfersInWorld, ARedirectOutsideTheTrustedHostsIsRefusedBeforeItIsRequested)
    {
        world.fault ({{"kind", "foreign-redirect"}});
        hub->fetch (installerOf ("kelphall"), true);
        ASSERT_TRUE (said (unavailable)) << model().message.get();
        EXPECT_TRUE (world.requests ("outside").empty());
        // Shows that the download link was really asked for, so the empty "outside" list above
        // means the redirect was refused and not that nothing ran.
        EXPECT_FALSE (world.requests ("fetch").empty());
    }

    // Two fetches are under way together, yet their sheets share the window one at a time.
    // Dismissing the first cancels its download alone; the second then gets its sheet and is saved
    // as usual.
    TEST_F (TransfersInWorld, SheetsComeOneAfterTheOtherAndCancellingOneShowsTheNext)
    {
        hub->fetch (installerOf ("kelphall"), false);
        hub->fetch (installerOf ("lanternverb"), false);
        ASSERT_TRUE (sheetShown());
        test::pumpFor (500ms); // the second answer arrives meanwhile and waits
        EXPECT_EQ (sheetsOnWindow(), 1);

        auto* first = hub->saveSheet();
        // The cancellation is complete when this returns: the next line reads its message without
        // pumping. The pointer is not used again afterwards.
        first->dismiss();
        EXPECT_EQ (model().message.get(), "Download cancelled.");
        ASSERT_TRUE (pumpUntil ([&] { return hub->saveSheet() != nullptr; }));
        EXPECT_EQ (sheetsOnWindow(), 1);
        saveAs ("Lanternverb.pkg");
        ASSERT_TRUE (said ("Saved Lanternverb.pkg")) << model().message.get();
        EXPECT_EQ (downloads.entries(), std::vector<std::string>{"Lanternverb.pkg"});
    }

    TEST_F (TransfersInWorld, AnExistingFileIsNeverReplaced)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the download starts.
        std::ofstream (downloads / "Kelp Hall.pkg") << "kept";
        hub->fetch (installerOf ("kelphall"), false);
        saveAs ("Kelp Hall.pkg");
        ASSERT_TRUE (said ("Choose a new filename and try again.")) << model().message.get();
        std::ifstream kept (downloads / "Kelp Hall.pkg");
        // Reads the whole file back, which would show a truncated or appended file as well as a
        // replaced one.
        EXPECT_EQ (std::string (std::istreambuf_iterator<char> (kept), {}), "kept");
        EXPECT_TRUE (hub->runningTransfers().empty());
    }

    // Both ways of breaking off end in the same message and may leave a part file whose name
    // starts with a dot. That file stays until discardInterrupted is called for the product.
    TEST_F (TransfersInWorld, ACutOrStalledTransferKeepsOnlyItsHiddenFileUntilItIsGivenUp)
    {
        for (auto fault : {nlohmann::json{{"kind", "cut"}}, nlohmann::json{{"kind", "stall-body"}, {"seconds", 20}}})
        {
            world.clearFaults();
            world.fault (fault);
            model().message = "";
            hub->fetch (installerOf ("kelphall"), false);
            // A connection cut at once may end the download before the sheet is even needed.
            ASSERT_TRUE (pumpUntil ([&] { return hub->saveSheet() != nullptr || ! model().message->empty(); }));
            // When the message came first there may be no sheet to answer, and the round goes
            // straight on to check the text.
            if (hub->saveSheet() != nullptr)
                saveAs ("Kelp Hall.pkg");
            EXPECT_TRUE (said (interrupted)) << fault.dump() << ": " << model().message.get();
            // An empty folder passes as well, which is right for a transfer that ended before a
            // destination was chosen.
            for (const auto& name : downloads.entries())
                EXPECT_TRUE (name.starts_with (".Kelp Hall.pkg.part-")) << fault.dump() << ": " << name;
            // Takes effect before it returns: the folder is read next without any pumping.
            hub->discardInterrupted ("kelphall");
            EXPECT_TRUE (downloads.entries().empty()) << fault.dump();
        }
    }

    TEST_F (TransfersInWorld, WithoutAKnownSizeTheRowCountsBytes)
    {
        world.fault ({{"kind", "unsized"}});
        hub->fetch (installerOf ("kelphall"), false);
        saveAs ("Kelp Hall.pkg");
        ASSERT_TRUE (said ("Saved Kelp Hall.pkg")) << model().message.get();
        // Looks for at least one text such as "512 KB"; how many there are depends on how the body
        // arrives.
        auto counts = std::count_if (statuses.begin(), statuses.end(),
                                     [] (const std::string& s)
                                     { return s.ends_with (" bytes") || s.ends_with (" KB") || s.ends_with (" MB"); });
        EXPECT_GE (counts, 1) << "no byte count among the statuses";
        // Without a total there is nothing to take a percentage of, so not even the finished
        // download may claim one.
        EXPECT_EQ (std::count (statuses.begin(), statuses.end(), "100%"), 0);
    }

    // The fault stays set for both rounds, so each finds its body stalled. Cancelling comes first
    // because signing out ends the session that the next round's fetch needs.
    TEST_F (TransfersInWorld, CancellingOrSigningOutDuringATransferStopsIt)
    {
        world.fault ({{"kind", "stall-body"}, {"seconds", 20}});
        for (bool signingOut : {false, true})
        {
            model().message = "";
            hub->fetch (installerOf ("kelphall"), false);
            saveAs ("Kelp Hall.pkg");
            // A status on the row with the sheet gone means the destination was taken and the
            // transfer is still under way, which is the moment to stop it.
            ASSERT_TRUE (
                pumpUntil ([&] { return model().downloadStatus->contains ("kelphall") && hub->saveSheet() == nullptr; }));
            if (signingOut)
                hub->signOut();
            else
                hub->runningTransfers().at ("kelphall")->cancel();
            // Both ways give the cancellation's text, and at once: the message, the running
            // transfers and the row are all read before any pumping.
            EXPECT_EQ (model().message.get(), "Download cancelled.");
            EXPECT_TRUE (hub->runningTransfers().empty());
            EXPECT_FALSE (model().downloadStatus->contains ("kelphall"));
            // Gives a late write time to show itself before the folder is checked.
            test::pumpFor (500ms);
            EXPECT_TRUE (downloads.entries().empty()) << (signingOut ? "sign-out" : "cancel");
        }
    }

    TEST_F (TransfersInWorld, FetchingAProductAgainWhileItsDownloadRunsStartsNoSecondOne)
    {
        // Slow enough to be fetched again while its body still comes.
        world.fault ({{"kind", "large"}, {"size", 2'000'000}, {"rate", 1'000'000}});
        hub->fetch (installerOf ("kelphall"), false);
        hub->fetch (installerOf ("kelphall"), false); // while it asks the shop
        // The transfer is registered inside fetch, so the second call already finds it, before any
        // answer has come.
        EXPECT_EQ (hub->runningTransfers().size(), 1u);
        EXPECT_EQ (model().downloads->size(), 1u);

        saveAs ("Kelp Hall.pkg");
        // A text ending in "%" tells a coming body from "Requesting". The sheet must be gone too,
        // so that the null check after the third fetch speaks of a second sheet and not of the
        // first.
        auto receiving = [&]
        {
            auto found = model().downloadStatus->find ("kelphall");
            return found != model().downloadStatus->end() && found->second.ends_with ("%") && hub->saveSheet() == nullptr;
        };
        ASSERT_TRUE (pumpUntil (receiving));
        hub->fetch (installerOf ("kelphall"), false); // while its body comes
        EXPECT_EQ (model().downloads->size(), 1u);
        EXPECT_EQ (hub->saveSheet(), nullptr) << "no second save sheet";

        ASSERT_TRUE (said ("Saved Kelp Hall.pkg")) << model().message.get();
        // One request at storage shows that the repeated fetches did not reach the network either.
        EXPECT_EQ (world.requests ("storage").size(), 1u) << world.requests ("storage").dump();
        EXPECT_EQ (downloads.entries(), std::vector<std::string>{"Kelp Hall.pkg"});
        EXPECT_EQ (model().downloads->size(), 1u);
    }

    TEST_F (TransfersInWorld, AFetchWhileSignOutClearsTheSessionStartsNothing)
    {
        // A copy, taken before the sign-out empties the model's own session; it is put back below.
        auto session = model().session.get();
        ASSERT_TRUE (session.has_value());
        hub->signOut();
        // The clearing has begun when signOut returns, and nothing is pumped before the fetch, so
        // the fetch surely falls inside it.
        ASSERT_TRUE (hub->clearingAccount);
        // An account page read before the sign-out that lands while it clears: its grants must
        // not start a download with what is being cleared.
        model().session = session;
        hub->fetch (installerOf ("kelphall"), false);
        EXPECT_TRUE (hub->runningTransfers().empty());
        EXPECT_TRUE (model().downloads->empty());
        EXPECT_FALSE (model().downloadStatus->contains ("kelphall"));

        // Once the clearing ended, the same fetch starts: only the clearing refused it.
        ASSERT_TRUE (pumpUntil ([&] { return ! hub->clearingAccount; }, 30s));
        // The refused fetch was dropped, not kept for later: the end of the clearing brings
        // neither a sheet nor a request to storage.
        EXPECT_EQ (hub->saveSheet(), nullptr);
        EXPECT_TRUE (world.requests ("storage").empty());
        hub->fetch (installerOf ("kelphall"), false);
        EXPECT_EQ (hub->runningTransfers().size(), 1u);
        hub->cancelTransfers();
    }

    // Follows three downloads through two places: the third waits, moves up when one is cancelled,
    // and is cancelled with the rest. At this size and rate a body takes about 50 seconds, so none
    // finishes by itself meanwhile.
    TEST_F (TransfersInWorld, TwoDownloadAtOnceTheThirdWaitsInTheListAndCancelAllLeavesNothing)
    {
        // Slow and large: the two stay downloading while the test looks.
        world.fault ({{"kind", "large"}, {"size", 50'000'000}, {"rate", 1'000'000}});
        // Turns the list into lines such as "kelphall: Downloading", so that order and state are
        // compared together.
        auto listed = [&]
        {
            std::vector<std::string> entries;
            for (const auto& entry : model().downloads.get())
                entries.push_back (entry.product + ": " + downloadStateText (entry));
            return entries;
        };
        hub->fetch (installerOf ("kelphall"), false);
        hub->fetch (installerOf ("lanternverb"), false);
        hub->fetch (installerOf ("fernloft"), false);
        EXPECT_EQ (listed(), (std::vector<std::string>{"fernloft: Waiting for other downloads", "lanternverb: Downloading",
                                                       "kelphall: Downloading"}))
            << "newest first";
        EXPECT_EQ (model().downloadStatus->at ("fernloft"), "Waiting for other downloads") << "its row says so too";

        // The sheets come in the order the answers arrive, which is not fixed, so either product
        // may get either name. The check below accepts both.
        saveAs ("first.bin");
        saveAs ("second.bin");
        auto named = [&]
        {
            return std::count_if (model().downloads->begin(), model().downloads->end(),
                                  [] (const DownloadEntry& e) { return e.file.has_value() && e.bytes > 0; });
        };
        // Two entries with a file and some bytes are the two downloading ones; the waiting third
        // has no destination yet.
        ASSERT_TRUE (pumpUntil ([&] { return named() == 2; }));
        for (const auto& entry : model().downloads.get())
            if (entry.product != "fernloft")
            {
                EXPECT_TRUE (entry.fileName == "first.bin" || entry.fileName == "second.bin") << entry.fileName;
                EXPECT_EQ (entry.size, 50'000'000);
            }
        // The list is newest first, so back() is kelphall, the first one fetched. Its speed is
        // waited for, and the time left is expected as soon as there is one.
        ASSERT_TRUE (pumpUntil ([&] { return model().downloads->back().bytesPerSecond.has_value(); }));
        EXPECT_TRUE (model().downloads->back().timeLeft().has_value());

        hub->runningTransfers().at ("kelphall")->cancel();
        // Read without pumping: the freed place goes to fernloft within the cancel call.
        EXPECT_EQ (listed(),
                   (std::vector<std::string>{"fernloft: Downloading", "lanternverb: Downloading", "kelphall: Cancelled"}))
            << "the place is taken by the one that waited";

        hub->cancelTransfers();
        EXPECT_TRUE (hub->runningTransfers().empty());
        // Cancelled downloads leave the running transfers but stay in the list, with their places
        // unchanged.
        EXPECT_EQ (listed(), (std::vector<std::string>{"fernloft: Cancelled", "lanternverb: Cancelled", "kelphall: Cancelled"}));
        test::pumpFor (500ms);
        EXPECT_TRUE (downloads.entries().empty()) << "no file and no hidden part stays";
        EXPECT_EQ (hub->saveSheet(), nullptr);
    }
} // namespace
} // namespace tsh
