// Resuming end to end: a transfer cut in the demo world keeps its hidden file, asks the storage host
// for the rest (Range, If-Range) and ends with the same checks as a whole download. Runs inside the
// world (site/world).
#include "WorldFixture.h"
#include "delivery/InstallerCheck.h"
#include "library/ProductRowState.h"

#include <fstream>

namespace tsh
{
namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    // Reads the bytes unchanged. A file that cannot be opened gives an empty string, which the
    // size check in begin() would catch for the whole download.
    std::string contents (const fs::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return {std::istreambuf_iterator<char> (in), {}};
    }

    /** The storage requests that asked for part of a file: their Range, status and body bytes sent. */
    std::vector<nlohmann::json> rangedRequests (const test::WorldControl& world)
    {
        std::vector<nlohmann::json> ranged;
        // Downloads from the first byte carry no Range header and are left out, so the tests can
        // count the resumed requests alone.
        for (const auto& entry : world.requests ("storage"))
            if (entry["headers"].contains ("Range"))
                ranged.push_back (entry);
        return ranged;
    }

    const std::string unavailable = "Download unavailable for kelphall. Refresh the library to retry.";
    const std::string interrupted = "Download interrupted for kelphall. Try again from your library.";

    // Each test calls begin() first, since it sets whole, the reference for later comparisons.
    // Most then call interruptAtTheCut(), which leaves a partial file and an empty request log,
    // and go on from there.
    struct ResumesInWorld : test::HubInWorld
    {
        // The cut leaves bytes 0 to 4095 on disk, so the request for the rest starts at 4096.
        static constexpr int cutAt = 4096;
        std::string whole;
        std::vector<std::string> statuses; // every text the kelphall row showed, in order
        // Declared after statuses, so it is destroyed before the list it fills.
        Observation watching;

        /** Launches with these pauses before the automatic new tries, signs in and downloads the file whole once. */
        void begin (std::vector<std::chrono::milliseconds> retryPauses = {})
        {
            auto env = environment();
            env.downloadTimeout = 3s;
            // With the default empty list no new try is made, and a single cut ends in the
            // interrupted message that interruptAtTheCut() waits for.
            env.retryPauses = std::move (retryPauses);
            launch (std::move (env));
            watching = recordStatuses ("kelphall", statuses);
            ASSERT_NO_FATAL_FAILURE (signInAsDemo());
            // The file as a faultless download saves it.
            hub->fetch (installerOf ("kelphall"), false);
            saveAs ("whole.pkg");
            ASSERT_TRUE (said ("Saved whole.pkg"));
            whole = contents (downloads / "whole.pkg");
            // Later checks compare the folder's full listing, so this file must not remain in it.
            fs::remove (downloads / "whole.pkg");
            // Above 8192 bytes the rest is longer than the part kept, so the sizes of the part,
            // the rest and the whole all differ.
            ASSERT_GT (whole.size(), static_cast<size_t> (cutAt) * 2);
            // Empties the request log, so that what a test counts later comes from its own
            // transfers.
            world.call ("DELETE", "/requests");
        }

        /** Downloads until a cut at the byte interrupts it for good; the row then offers Resume. */
        void interruptAtTheCut (bool run)
        {
            // The reset waits a moment, so that the bytes before it reach the file once the sheet is answered.
            world.fault ({{"kind", "cut"}, {"at", cutAt}, {"seconds", 5}, {"times", 1}});
            // run decides how the resumed transfer ends: true hands the package to the installer,
            // false only saves it.
            hub->fetch (installerOf ("kelphall"), run);
            saveAs ("Kelp Hall.pkg");
            ASSERT_TRUE (said (interrupted)) << model().message.get();
            ASSERT_TRUE (hub->interruptedTransfers().contains ("kelphall"));
            const auto& products = model().products.get();
            auto product = std::find_if (products.begin(), products.end(), [] (const Product& p) { return p.id == "kelphall"; });
            ASSERT_NE (product, products.end());
            auto row = productRowState (model(), *product, model().hostArchitecture(), false);
            EXPECT_EQ (row.download.kind, DownloadCell::resume);
            EXPECT_EQ (row.download.text, "Resume");
            const auto& partial = hub->interruptedTransfers().at ("kelphall")->partial();
            ASSERT_TRUE (partial.has_value());
            EXPECT_EQ (partial->bytes, cutAt);
            // The count alone would not show that the right bytes were kept, so the file is
            // compared with the start of the whole one.
            EXPECT_EQ (contents (partial->file), whole.substr (0, cutAt));
            world.call ("DELETE", "/requests");
        }
    };

    TEST_F (ResumesInWorld, ACutTransferResumesFromItsRowWithOnlyTheRestAndIsVerifiedAsAWholeOne)
    {
        // An ASSERT that fails in a helper leaves only that helper; this wrapper ends the test
        // too.
        ASSERT_NO_FATAL_FAILURE (begin());
        // The record of opened packages may already hold entries, so the test expects one more
        // than before, not exactly one.
        const auto openedBefore = test::WorldControl::opened().size();
        ASSERT_NO_FATAL_FAILURE (interruptAtTheCut (true));
        hub->resumeTransfer ("kelphall");
        EXPECT_EQ (hub->saveSheet(), nullptr) << "no second sheet";
        ASSERT_TRUE (said (InstallerMessages::handedOff)) << model().message.get();

        auto ranged = rangedRequests (world);
        ASSERT_EQ (ranged.size(), 1u);
        EXPECT_EQ (ranged[0]["headers"]["Range"], "bytes=" + std::to_string (cutAt) + "-");
        // If-Range makes the host send the rest only if the file is still the same; otherwise it
        // answers 200 with all of it.
        EXPECT_FALSE (ranged[0]["headers"].value ("If-Range", "").empty());
        EXPECT_EQ (ranged[0]["status"], 206);
        EXPECT_EQ (ranged[0]["sent"], whole.size() - cutAt) << "only the rest was fetched";
        auto opened = test::WorldControl::openedOnceLogged (openedBefore + 1);
        ASSERT_EQ (opened.size(), openedBefore + 1) << "the whole, checked package was handed to the installer";
    }

    TEST_F (ResumesInWorld, AFileChangedOnTheHostStartsOver)
    {
        ASSERT_NO_FATAL_FAILURE (begin());
        ASSERT_NO_FATAL_FAILURE (interruptAtTheCut (false));
        // The host now treats the file as another one, so If-Range no longer matches and the
        // answer is 200 from byte 0. The 4096 bytes kept must be replaced: appending would give a
        // file 4096 bytes too long.
        world.fault ({{"kind", "changed"}});
        hub->resumeTransfer ("kelphall");
        ASSERT_TRUE (said ("Saved Kelp Hall.pkg")) << model().message.get();
        auto ranged = rangedRequests (world);
        ASSERT_EQ (ranged.size(), 1u);
        EXPECT_EQ (ranged[0]["status"], 200);
        EXPECT_EQ (ranged[0]["sent"], whole.size());
        EXPECT_EQ (contents (downloads / "Kelp Hall.pkg"), whole);
        // The full listing also shows that no hidden partial file stayed behind.
        EXPECT_EQ (downloads.entries(), std::vector<std::string>{"Kelp Hall.pkg"});
    }

    TEST_F (ResumesInWorld, WrongAnswersToTheRequestForTheRestFailAsARefusedFileDoes)
    {
        ASSERT_NO_FATAL_FAILURE (begin());
        for (const char* how : {"refuse", "mismatch"})
        {
            SCOPED_TRACE (how);
            // Removes the range fault of the previous round before the next file is downloaded and
            // cut.
            world.clearFaults();
            ASSERT_NO_FATAL_FAILURE (interruptAtTheCut (false));
            world.fault ({{"kind", "range"}, {"how", how}});
            // Clears the interruption's text, so the message checked next comes from the resumed
            // attempt.
            model().message = "";
            hub->resumeTransfer ("kelphall");
            EXPECT_TRUE (said (unavailable)) << model().message.get();
            EXPECT_TRUE (downloads.entries().empty()) << "the hidden file goes too";
            EXPECT_FALSE (hub->interruptedTransfers().contains ("kelphall"));
        }
    }

    TEST_F (ResumesInWorld, SigningOutRemovesEveryHiddenFile)
    {
        ASSERT_NO_FATAL_FAILURE (begin());
        ASSERT_NO_FATAL_FAILURE (interruptAtTheCut (false));
        // Without a hidden file here, the empty folder checked after signing out would prove
        // nothing.
        ASSERT_FALSE (downloads.entries().empty());
        hub->signOut();
        EXPECT_TRUE (hub->interruptedTransfers().empty());
        EXPECT_TRUE (model().resumable->empty());
        EXPECT_TRUE (downloads.entries().empty());
    }

    TEST_F (ResumesInWorld, ASingleCutIsGotPastWithoutTheUser)
    {
        // Two pauses allow two new tries, but the fault cuts only once: the try after 300 ms
        // succeeds and the second is not needed.
        ASSERT_NO_FATAL_FAILURE (begin ({300ms, 600ms}));
        world.fault ({{"kind", "cut"}, {"at", cutAt}, {"seconds", 5}, {"times", 1}});
        hub->fetch (installerOf ("kelphall"), false);
        saveAs ("Kelp Hall.pkg");
        ASSERT_TRUE (said ("Saved Kelp Hall.pkg")) << model().message.get();
        // This text is gone again by the time the file is saved, so it is looked up among all the
        // recorded ones. The escaped bytes are an ellipsis in UTF-8.
        EXPECT_NE (std::find (statuses.begin(), statuses.end(), "Reconnecting\xe2\x80\xa6"), statuses.end());
        EXPECT_EQ (contents (downloads / "Kelp Hall.pkg"), whole);
        auto ranged = rangedRequests (world);
        // One ranged request means that the first new try fetched all of the rest.
        ASSERT_EQ (ranged.size(), 1u);
        EXPECT_EQ (ranged[0]["headers"]["Range"], "bytes=" + std::to_string (cutAt) + "-");
        EXPECT_EQ (downloads.entries(), std::vector<std::string>{"Kelp Hall.pkg"});
    }
} // namespace
} // namespace tsh
