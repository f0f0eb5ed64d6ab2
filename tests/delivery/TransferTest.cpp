// A transfer's rules, driven step by step through the questions its download asks, with a host
// that records what the controller would show. The download itself is tested in the platform's
// tests and, with the real controller and site, in the demo world.
#include "delivery/Transfer.h"
#include "BuildSettings.h"
#include "delivery/SaveDestinationQueue.h"
#include "records/HubRelease.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tsh
{
namespace
{
    namespace fs = std::filesystem;

    const std::string site = "https://" + std::string (build::siteHost);
    // The file name here differs from the one the answers suggest, so the tests can tell which of
    // the two a sheet proposes.
    const std::string storage = "https://" + std::string (build::storageHosts[0]) + "/tindlesounds26/files/Kelp-Hall.pkg";

    /** Stands for the controller: records statuses, messages and sheets; the queue is the real one. */
    struct RecordingHost final : TransferHost
    {
        // Shared between the host's list and the transfer's handle, so a test can still inspect or
        // answer a sheet after the transfer has let go of its handle.
        struct Sheet
        {
            std::string proposedName;
            std::function<void (std::optional<fs::path>)> closed;
            bool open = true;

            void answer (std::optional<fs::path> chosen)
            {
                ASSERT_TRUE (open) << "a sheet answers once";
                // Cleared before the callback runs, because the callback may lead back to dismiss
                // on this same sheet. With the flag still set, that would answer a second time.
                open = false;
                closed (std::move (chosen));
            }
        };

        /** The transfer's hold on a sheet: dismissing answers like Cancel, as the real sheet does. */
        struct Handle final : SaveSheet
        {
            std::shared_ptr<Sheet> sheet;
            void dismiss() override
            {
                // Dismissing a sheet that was already answered does nothing, so a transfer can
                // dismiss without knowing whether the user was quicker.
                if (sheet->open)
                    sheet->answer (std::nullopt);
            }
        };

        struct RecordedDownload final : FileDownload
        {
            // Points at the host's flag, so the host must outlive the download. Downloads of one
            // host share the flag: it tells that one was cancelled, not which.
            bool* cancelled;
            void cancel() override { *cancelled = true; }
        };

        TransferMap map;
        std::map<std::string, std::string> statuses;
        std::vector<std::string> statusLog, messages;
        std::vector<std::string> failures; // the messages told as failures, which the desktop may be told too
        std::vector<std::shared_ptr<Sheet>> sheets;
        SaveDestinationQueue queue;
        // Counts how often a turn at the sheet was given back. A missing call would block later
        // sheets, and a double one could let two overlap.
        int chosenCalls = 0;
        // The delegate of the latest download, not owned. Starting another transfer or a new try
        // overwrites it, so a test with two transfers must save the first one.
        DownloadDelegate* delegate = nullptr;
        bool downloadCancelled = false;
        std::vector<std::tuple<fs::path, std::optional<EffectDownload>, bool>> completions;

        TransferMap& transfers() override { return map; }
        const std::map<std::string, std::string>& downloadStatus() const override { return statuses; }
        void setDownloadStatus (const std::string& product, std::optional<std::string> status) override
        {
            // A removed status is logged as "-", so the log shows removals as well as texts, in
            // order.
            statusLog.push_back (product + ": " + status.value_or ("-"));
            if (status)
                statuses[product] = *status;
            else
                statuses.erase (product);
        }
        void showMessage (const std::string& message) override { messages.push_back (message); }
        void transferFailed (const std::string& message) override
        {
            // Failures also go into the general messages. Comparing the two lists therefore shows
            // that everything said was told as a failure.
            messages.push_back (message);
            failures.push_back (message);
        }
        // Goes through the real queue, so a sheet appears at once only when no other is open, and
        // otherwise after the message loop has been pumped.
        void requestDestination (std::function<void()> request) override { queue.requestDestination (std::move (request)); }
        void destinationChosen() override
        {
            ++chosenCalls;
            queue.destinationChosen();
        }
        // Opens nothing; the sheet stays open until a test answers it or the transfer dismisses it
        // through the returned handle.
        std::unique_ptr<SaveSheet> showSaveSheet (const std::string& name,
                                                  std::function<void (std::optional<fs::path>)> closed) override
        {
            auto sheet = std::make_shared<Sheet> (Sheet{name, std::move (closed)});
            sheets.push_back (sheet);
            auto handle = std::make_unique<Handle>();
            handle->sheet = sheet;
            return handle;
        }
        // Starts no traffic. The tests play the download by calling the stored delegate, and what
        // each try was asked to continue is recorded, with no value for a whole file.
        std::unique_ptr<FileDownload> download (const Url&, DownloadDelegate& d, std::optional<KeptPartial> resume) override
        {
            delegate = &d;
            resumes.push_back (std::move (resume));
            auto recorded = std::make_unique<RecordedDownload>();
            recorded->cancelled = &downloadCancelled;
            return recorded;
        }
        void completed (const fs::path& file, const std::optional<EffectDownload>& effect, bool run) override
        {
            completions.emplace_back (file, effect, run);
        }
        const std::vector<std::chrono::milliseconds>& retryPauses() const override { return pauses; }
        // No time passes in these tests: the pause is noted and the function is held until
        // pauseEnds is called.
        void after (std::chrono::milliseconds pause, std::function<void()> function) override
        {
            waits.push_back (pause);
            later.push_back (std::move (function));
        }
        // Holds a shared pointer, so an interrupted transfer stays alive for resuming after it has
        // left the map of running ones.
        void keepInterrupted (std::shared_ptr<Transfer> transfer) override { kept[transfer->grant().product] = transfer; }
        void transferProgressed (const Transfer&, std::int64_t bytes, std::optional<std::int64_t>) override
        {
            progressReports.push_back (bytes);
        }
        void transferEnded (const Transfer& transfer, const std::string& message, bool keptFile) override
        {
            ends.push_back (transfer.grant().product + ": " + message + (keptFile ? " (kept)" : ""));
        }
        std::vector<std::int64_t> progressReports;
        std::vector<std::string> ends;

        /** Runs what waits for a pause, as its time came. */
        void pauseEnds()
        {
            // The list is emptied before the functions run, because one of them may ask for
            // another pause. That would add to the list during the loop; taken out first, the new
            // function waits for the next pauseEnds.
            auto due = std::exchange (later, {});
            for (auto& function : due)
                function();
        }

        std::vector<std::optional<KeptPartial>> resumes; // what each download was asked to continue
        // Two pauses allow three tries in all: the first one and one after each pause.
        std::vector<std::chrono::milliseconds> pauses{std::chrono::milliseconds (10), std::chrono::milliseconds (20)};
        std::vector<std::chrono::milliseconds> waits;
        std::vector<std::function<void()>> later;
        TransferMap kept;

        size_t openSheets() const
        {
            return static_cast<size_t> (std::count_if (sheets.begin(), sheets.end(), [] (auto& s) { return s->open; }));
        }
    };

    // By default a good answer: from storage, status 200, a binary type and 1000 bytes. The
    // suggested name climbs out of its folder on purpose, to show that only the last part is used.
    DownloadResponse fileAnswer (std::string url = storage, long status = 200, std::string type = "application/octet-stream")
    {
        return {Url::parse (url), status, std::move (type), 1000, "../../folder/Kelp-Hall-2.1.0.pkg"};
    }

    struct TransferTest : testing::Test
    {
        test::TempFolder folder;
        RecordingHost host;
        // Two levels: the outer value says whether the question has been answered at all, the
        // inner one whether the answer is a path or a refusal.
        std::optional<std::optional<fs::path>> answered; // the download's destination answer, once given

        std::shared_ptr<Transfer> begin (const std::string& product = "kelphall",
                                         std::optional<EffectDownload> effect = std::nullopt, bool run = true)
        {
            Grant grant{product, "installer", "2.1.0", "universal",
                        *Url::parse (site + "/wp-admin/admin-post.php?action=tsh_fetch&grant=" + product)};
            auto transfer = std::make_shared<Transfer> (host, grant, run, std::move (effect));
            // Entered before the start, so that the tests can later see an ended transfer leave
            // the map.
            host.map[product] = transfer;
            transfer->start();
            return transfer;
        }

        void answerWith (const DownloadResponse& response)
        {
            // The answer may arrive long after this call, when a test answers the sheet, so it is
            // stored in the fixture and not in a local variable. The pump afterwards gives a sheet
            // that waits for a later turn its chance to open.
            host.delegate->decideDestination (response, [this] (std::optional<fs::path> where) { answered = where; });
            test::pumpPending();
        }
    };

    TEST_F (TransferTest, GoesFromRequestingThroughTheSheetAndProgressToSaved)
    {
        auto transfer = begin();
        EXPECT_EQ (host.statuses.at ("kelphall"), "Requesting\xe2\x80\xa6");

        answerWith (fileAnswer());
        ASSERT_EQ (host.sheets.size(), 1u);
        EXPECT_EQ (host.sheets[0]->proposedName, "Kelp-Hall-2.1.0.pkg") << "the server's name never picks a folder";

        host.sheets[0]->answer (folder / "Kelp Hall.pkg");
        ASSERT_TRUE (answered.has_value());
        EXPECT_EQ (*answered, folder / "Kelp Hall.pkg");
        EXPECT_EQ (host.chosenCalls, 1);
        EXPECT_EQ (host.statuses.at ("kelphall"), "0%");

        host.delegate->progressed (500, 1000);
        // 509 of 1000 is 50.9 percent, which rounds down to the 50% already shown. The status is
        // compared as text, so the log gains no entry.
        host.delegate->progressed (509, 1000); // the same text is not written again
        host.delegate->progressed (1000, 1000);
        EXPECT_EQ (host.statusLog, (std::vector<std::string>{"kelphall: Requesting\xe2\x80\xa6", "kelphall: 0%", "kelphall: 50%",
                                                             "kelphall: 100%"}));

        // Finishing reports the name the user chose, with its space, not the server's. The
        // transfer then clears its status, leaves the map and hands over the file with the run
        // flag it was created with.
        host.delegate->finished();
        EXPECT_EQ (host.messages, std::vector<std::string>{"Saved Kelp Hall.pkg"});
        EXPECT_FALSE (host.statuses.contains ("kelphall"));
        EXPECT_TRUE (host.map.empty());
        ASSERT_EQ (host.completions.size(), 1u);
        EXPECT_EQ (std::get<0> (host.completions[0]), folder / "Kelp Hall.pkg");
        EXPECT_TRUE (std::get<2> (host.completions[0]));
    }

    TEST_F (TransferTest, AnswersThatAreNotTheFileEndWithoutASheet)
    {
        struct Case
        {
            DownloadResponse response;
            const char* why;
        };
        auto noUrl = fileAnswer();
        // An answer without an address cannot be matched against the accepted hosts, so it is
        // refused like a foreign one.
        noUrl.url.reset();
        // The rows come from the three things an answer is judged by: its address, its status and
        // its type. Statuses 199 and 302 are refused, while 204 and 299 are accepted further down,
        // so the range is 200 to 299.
        const Case refused[] = {
            {fileAnswer ("https://outside.example/file.pkg"), "an answer from a host outside the trusted set"},
            {fileAnswer ("http://" + std::string (build::siteHost) + "/file.pkg"), "plain http"},
            {noUrl, "no address"},
            {fileAnswer (storage, 199), "status below 200"},
            {fileAnswer (storage, 302), "a redirect that was not followed"},
            {fileAnswer (storage, 404), "not found"},
            {fileAnswer (storage, 500), "server error"},
            {fileAnswer (storage, 200, "text/html"), "a page where a file is expected"},
            {fileAnswer (storage, 200, "application/json"), "JSON where a file is expected"},
        };
        for (const auto& [response, why] : refused)
        {
            // A new host for each row, because messages and sheets accumulate and would blur the
            // results.
            RecordingHost own;
            Grant grant{"kelphall", "installer", "2.1.0", "universal",
                        *Url::parse (site + "/wp-admin/admin-post.php?action=tsh_fetch")};
            auto transfer = std::make_shared<Transfer> (own, grant, false, std::nullopt);
            own.map["kelphall"] = transfer;
            transfer->start();
            std::optional<std::optional<fs::path>> answer;
            own.delegate->decideDestination (response, [&] (auto where) { answer = where; });
            test::pumpPending();

            EXPECT_TRUE (own.sheets.empty()) << why;
            ASSERT_TRUE (answer.has_value()) << why;
            // The download has to be told no, not left without an answer: the outer value is
            // present and the inner one empty.
            EXPECT_FALSE (answer->has_value()) << why;
            EXPECT_EQ (own.messages, std::vector<std::string>{"Download unavailable for kelphall. Refresh the library to retry."})
                << why;
            EXPECT_EQ (own.failures, own.messages) << why << ": told as a failure";
            EXPECT_TRUE (own.map.empty()) << why;
            EXPECT_TRUE (own.statuses.empty()) << why;
        }

        // Accepted edges: an empty type does not count as a page, a status need not be exactly
        // 200, and the site itself may deliver the file as well as storage.
        for (const auto& response : {fileAnswer (site + "/file.pkg", 204, ""), fileAnswer (storage, 299, "application/zip")})
        {
            RecordingHost own;
            Grant grant{"kelphall", "installer", "2.1.0", "universal",
                        *Url::parse (site + "/wp-admin/admin-post.php?action=tsh_fetch")};
            auto transfer = std::make_shared<Transfer> (own, grant, false, std::nullopt);
            own.map["kelphall"] = transfer;
            transfer->start();
            own.delegate->decideDestination (response, [] (auto) {});
            test::pumpPending();
            EXPECT_EQ (own.sheets.size(), 1u) << response.status << " " << response.mimeType;
        }
    }

    TEST_F (TransferTest, TheSheetRefusesAnExistingFileAndAPathAnotherTransferWritesTo)
    {
        std::ofstream (folder / "taken.pkg") << "the user's file";
        auto first = begin ("kelphall");
        answerWith (fileAnswer());
        // A file at the chosen path ends the transfer instead of being overwritten, and the
        // download is answered no.
        host.sheets[0]->answer (folder / "taken.pkg");
        EXPECT_EQ (host.messages.back(), "Choose a new filename and try again.");
        EXPECT_TRUE (host.failures.empty()) << "the user is at the sheet";
        EXPECT_FALSE (answered->has_value());
        EXPECT_TRUE (host.map.empty());

        // The same product can start again because the refused transfer has left the map. Sheets
        // accumulate in the host, so this one has index 1.
        first = begin ("kelphall");
        answerWith (fileAnswer());
        host.sheets[1]->answer (folder / "shared.pkg");
        EXPECT_EQ (host.statuses.at ("kelphall"), "0%");

        auto second = begin ("lanternverb");
        // Still holds the path given to the first transfer and must be cleared, or the check below
        // would read the old answer.
        answered.reset();
        answerWith (fileAnswer());
        ASSERT_EQ (host.sheets.size(), 3u);
        // Names the first transfer's path in another spelling. shared.pkg has not been written to
        // disk, so the refusal cannot come from an existing file. It has to come from comparing
        // the normalised path with the destinations of running transfers.
        host.sheets[2]->answer (folder / "sub" / ".." / "shared.pkg");
        EXPECT_EQ (host.messages.back(), "Choose a new filename and try again.");
        EXPECT_FALSE (answered->has_value());
        EXPECT_TRUE (host.map.contains ("kelphall")) << "the first transfer goes on";
        // One per sheet, including the two refused ones: a refusal must give back the turn as
        // well, or the next sheet would never open.
        EXPECT_EQ (host.chosenCalls, 3);
    }

    TEST_F (TransferTest, SheetsComeOneAtATimeAndCancellingOneLetsTheNextAppear)
    {
        auto first = begin ("kelphall");
        // Saved now, because beginning the second transfer replaces the host's delegate.
        auto* firstDelegate = host.delegate;
        auto second = begin ("lanternverb");
        auto* secondDelegate = host.delegate;
        std::optional<std::optional<fs::path>> firstAnswer, secondAnswer;
        // Both downloads ask before either is answered. The first takes the turn and the second
        // has to wait in the queue.
        firstDelegate->decideDestination (fileAnswer(), [&] (auto where) { firstAnswer = where; });
        secondDelegate->decideDestination (fileAnswer(), [&] (auto where) { secondAnswer = where; });
        test::pumpPending();
        ASSERT_EQ (host.sheets.size(), 1u) << "never two sheets";

        // Cancelling dismisses the open sheet, and that answers like a user's Cancel. The two
        // paths meet in the same transfer, yet the message may appear just once and the turn may
        // be given back just once.
        first->cancel();
        EXPECT_EQ (host.messages, std::vector<std::string>{"Download cancelled."}) << "said once";
        EXPECT_TRUE (host.failures.empty()) << "the user's own doing is no failure to be told of";
        EXPECT_FALSE (host.sheets[0]->open) << "the sheet was dismissed";
        EXPECT_FALSE (firstAnswer->has_value());
        EXPECT_TRUE (host.downloadCancelled);
        EXPECT_EQ (host.sheets.size(), 1u) << "the next sheet comes on a later turn";
        test::pumpPending();
        ASSERT_EQ (host.sheets.size(), 2u);
        EXPECT_EQ (host.openSheets(), 1u);

        host.sheets[1]->answer (std::nullopt); // the user closes it
        EXPECT_EQ (host.messages.back(), "Download cancelled.");
        EXPECT_FALSE (secondAnswer->has_value());
        // One for the sheet dismissed by cancel and one for the sheet the user closed.
        EXPECT_EQ (host.chosenCalls, 2);
        EXPECT_TRUE (host.map.empty());
    }

    TEST_F (TransferTest, NothingArrivingForAnEndedTransferChangesAnything)
    {
        // This pointer keeps the transfer alive after it has left the map, so the late calls below
        // reach an existing object.
        auto transfer = begin();
        auto* delegate = host.delegate;
        answerWith (fileAnswer());
        host.sheets[0]->answer (folder / "file.pkg");
        // Cancelled after the destination was chosen, with the download under way. The messages
        // and statuses are copied next, so that anything added later shows as a difference.
        transfer->cancel();
        auto messages = host.messages;
        auto statuses = host.statusLog;

        delegate->progressed (10, 1000);
        delegate->finished();
        delegate->failed (Failure{"late"});
        std::optional<std::optional<fs::path>> late;
        // Even an ended transfer must answer, since the download waits for this callback. It says
        // no and opens no sheet.
        delegate->decideDestination (fileAnswer(), [&] (auto where) { late = where; });
        test::pumpPending();

        EXPECT_EQ (host.messages, messages);
        EXPECT_EQ (host.statusLog, statuses);
        EXPECT_TRUE (host.completions.empty());
        EXPECT_FALSE (late->has_value()) << "a late question is answered no";
        EXPECT_EQ (host.sheets.size(), 1u);
    }

    TEST_F (TransferTest, AFailureSaysWhichProductAndWhereToTryAgain)
    {
        auto transfer = begin();
        answerWith (fileAnswer());
        host.sheets[0]->answer (folder / "file.pkg");
        // Unlike an interruption, failed ends the transfer at once: the message appears straight
        // away, with no pause and no new try.
        host.delegate->failed (Failure{"Connection reset by peer"});
        EXPECT_EQ (host.messages, std::vector<std::string>{"Download interrupted for kelphall. Try again from your library."});
        EXPECT_EQ (host.failures, host.messages) << "told as a failure";
        EXPECT_TRUE (host.statuses.empty());
        EXPECT_TRUE (host.completions.empty());
    }

    TEST_F (TransferTest, UnknownTotalsShowAGrowingByteCountAndAVerifiedReleaseProposesItsArchive)
    {
        EffectDownload effect;
        effect.product = "tindle-swellforge";
        effect.archive = "Swellforge-1.3.0.zip";
        auto transfer = begin ("tindle-swellforge", effect, false);
        auto unsized = fileAnswer();
        // Without an expected length there is no percentage to show, so 2,500,000 bytes are given
        // as "2.5 MB".
        unsized.expectedLength.reset();
        answerWith (unsized);
        // The archive name of the verified entry takes precedence over the name the server
        // suggested.
        EXPECT_EQ (host.sheets[0]->proposedName, "Swellforge-1.3.0.zip");
        host.sheets[0]->answer (folder / "Swellforge-1.3.0.zip");

        host.delegate->progressed (2'500'000, std::nullopt);
        EXPECT_EQ (host.statuses.at ("tindle-swellforge"), "2.5 MB");
        host.delegate->finished();
        ASSERT_EQ (host.completions.size(), 1u);
        // The effect is handed over unchanged and the run flag stays false, so whoever completes
        // the download knows what to verify and that nothing is to be run.
        EXPECT_EQ (std::get<1> (host.completions[0]), effect);
        EXPECT_FALSE (std::get<2> (host.completions[0]));
    }

    /** A hidden file as a broken-off download keeps it. */
    KeptPartial keptFile (const fs::path& folder, std::int64_t bytes, std::string name = ".file.pkg.part-1")
    {
        // Writes as many bytes as the record claims. The temporary stream closes at the end of the
        // statement, so the file is complete before the record is returned.
        std::ofstream (folder / name) << std::string (static_cast<size_t> (bytes), 'x');
        return {folder / name, bytes, "\"v1\""};
    }

    // Builds a partial answer with inclusive byte positions: 400 to 999 of 1000 is the rest after
    // 400 kept bytes. The expected length is set to the total, not to the 600 bytes still to come.
    DownloadResponse rest (std::int64_t first, std::int64_t last, std::int64_t total)
    {
        auto answer = fileAnswer (storage, 206);
        answer.range = ContentRange{first, last, total};
        answer.expectedLength = total;
        return answer;
    }

    TEST_F (TransferTest, ABrokenOffTransferTriesAgainAfterGrowingPausesForTheRestIntoTheSameFile)
    {
        auto transfer = begin();
        answerWith (fileAnswer());
        host.sheets[0]->answer (folder / "file.pkg");
        auto partial = keptFile (folder.path(), 400);

        // The kept file is handed over together with the error. As tries remain, the error is not
        // shown; the row says it is reconnecting and a pause begins.
        host.delegate->interrupted (Failure{"Connection reset by peer"}, partial);
        EXPECT_EQ (host.statuses.at ("kelphall"), "Reconnecting\xe2\x80\xa6");
        EXPECT_TRUE (host.messages.empty()) << "nothing said while it tries again";
        host.pauseEnds();
        // The first entry belongs to the original start, which had nothing to continue; the second
        // is the new try.
        ASSERT_EQ (host.resumes.size(), 2u);
        EXPECT_EQ (host.resumes[1], partial) << "the new try asks for the rest of the kept file";

        // The new try goes where the first went, without a second sheet.
        answered.reset();
        // The range starts at the kept byte count and runs to the end, so the answer fits. The
        // destination is already known, and the question is answered without the queue or a sheet.
        answerWith (rest (400, 999, 1000));
        EXPECT_EQ (host.sheets.size(), 1u);
        EXPECT_EQ (*answered, folder / "file.pkg");

        // Reports 700 bytes although the file on disk still has 400. The next try asks from 700,
        // so the transfer relies on the reported count and does not measure the file.
        host.delegate->interrupted (Failure{"Connection reset by peer"}, KeptPartial{partial.file, 700, partial.validator});
        host.pauseEnds();
        // The second interruption takes the second pause, although the try in between had been
        // accepted and had moved on from 400 to 700 bytes. Reconnecting successfully does not
        // start the pauses over.
        EXPECT_EQ (host.waits, (std::vector<std::chrono::milliseconds>{host.pauses[0], host.pauses[1]})) << "growing pauses";
        EXPECT_EQ (host.resumes.back()->bytes, 700);
        answerWith (rest (700, 999, 1000));
        host.delegate->finished();
        EXPECT_EQ (host.messages, std::vector<std::string>{"Saved file.pkg"});
        EXPECT_EQ (host.completions.size(), 1u) << "the same verification as a whole file";
    }

    TEST_F (TransferTest, AfterTheLastTryTheRowOffersResumeAndKeepsTheFileUntilCancelled)
    {
        auto transfer = begin();
        answerWith (fileAnswer());
        host.sheets[0]->answer (folder / "file.pkg");
        auto partial = keptFile (folder.path(), 400);
        // Runs once more than there are pauses. With two pauses, the first two interruptions are
        // each followed by a new try; the third finds none left and ends the transfer, so its
        // pauseEnds has nothing to run.
        for (size_t attempt = 0; attempt <= host.pauses.size(); ++attempt)
        {
            host.delegate->interrupted (Failure{"The server stopped answering."}, partial);
            host.pauseEnds();
        }
        EXPECT_EQ (host.messages, std::vector<std::string>{"Download interrupted for kelphall. Try again from your library."});
        EXPECT_TRUE (host.map.empty());
        EXPECT_FALSE (host.statuses.contains ("kelphall"));
        ASSERT_TRUE (host.kept.contains ("kelphall")) << "kept to be resumed";
        EXPECT_TRUE (fs::exists (partial.file));

        // Resuming from the row: the same file, and all the tries again.
        host.map["kelphall"] = transfer;
        transfer->resume();
        EXPECT_EQ (host.resumes.back(), partial);
        EXPECT_EQ (host.statuses.at ("kelphall"), "Requesting\xe2\x80\xa6");
        // The tries were used up before, yet this interruption leads to reconnecting and not to
        // the end. Resuming has therefore started the count anew.
        host.delegate->interrupted (Failure{"The server stopped answering."}, partial);
        EXPECT_EQ (host.statuses.at ("kelphall"), "Reconnecting\xe2\x80\xa6");

        // Cancels during the pause, when no download is running that could clean up. The transfer
        // itself must remember the kept file and delete it.
        transfer->cancel();
        EXPECT_FALSE (fs::exists (partial.file)) << "cancelling removes the hidden file";
    }

    TEST_F (TransferTest, AnswersToARequestForTheRest)
    {
        struct Case
        {
            DownloadResponse response;
            bool continues;
            const char* why;
        };
        // 400 of 1000 bytes are kept. A partial answer has to begin at byte 400 and end at 999;
        // any other range would leave a gap, an overlap or a short file. A plain 200 is fine too,
        // because the file is then written from its start.
        const Case cases[] = {
            {rest (400, 999, 1000), true, "206 from the kept byte to the end"},
            {fileAnswer(), true, "200: the whole file, written afresh by the download"},
            {rest (0, 999, 1000), false, "206 from another byte"},
            {rest (400, 799, 1000), false, "206 that stops before the end"},
            {fileAnswer (storage, 416), false, "416: the range cannot be given"},
        };
        for (const auto& [response, continues, why] : cases)
        {
            RecordingHost own;
            Grant grant{"kelphall", "installer", "2.1.0", "universal",
                        *Url::parse (site + "/wp-admin/admin-post.php?action=tsh_fetch")};
            auto transfer = std::make_shared<Transfer> (own, grant, false, std::nullopt);
            own.map["kelphall"] = transfer;
            transfer->start();
            own.delegate->decideDestination (fileAnswer(), [] (auto) {});
            test::pumpPending();
            own.sheets[0]->answer (folder / "file.pkg");
            // Written again in each round, since a refused answer deletes it.
            auto partial = keptFile (folder.path(), 400);
            own.delegate->interrupted (Failure{"Connection reset by peer"}, partial);
            own.pauseEnds();

            std::optional<std::optional<fs::path>> answer;
            own.delegate->decideDestination (response, [&] (auto where) { answer = where; });
            // Nothing is pumped before this check: with the destination known, the answer must
            // come within the call itself.
            ASSERT_TRUE (answer.has_value()) << why;
            EXPECT_EQ (answer->has_value(), continues) << why;
            if (! continues)
            {
                EXPECT_EQ (own.messages,
                           std::vector<std::string>{"Download unavailable for kelphall. Refresh the library to retry."})
                    << why;
                // A refused answer ends the transfer for good, so nothing could continue from the
                // kept bytes and they are removed.
                EXPECT_FALSE (fs::exists (partial.file)) << why << ": the kept file goes";
            }
            EXPECT_EQ (own.sheets.size(), 1u) << why;
        }
    }

    TEST_F (TransferTest, BrokenOffWhileTheUserChoosesItTriesAgainOnceTheDestinationIsChosen)
    {
        auto transfer = begin();
        answerWith (fileAnswer());
        ASSERT_EQ (host.sheets.size(), 1u);
        // Breaks off while the sheet is open and before anything was kept. The transfer remembers
        // the interruption but starts no pause, so no new try runs while the user is still
        // choosing.
        host.delegate->interrupted (Failure{"Connection reset by peer"}, std::nullopt);
        EXPECT_TRUE (host.messages.empty()) << "the open sheet is not taken away";
        EXPECT_TRUE (host.later.empty());

        // Choosing the file now releases the delayed try: the status goes to reconnecting instead
        // of 0%, because no download is running at this moment.
        host.sheets[0]->answer (folder / "file.pkg");
        EXPECT_EQ (host.statuses.at ("kelphall"), "Reconnecting\xe2\x80\xa6");
        host.pauseEnds();
        ASSERT_EQ (host.resumes.size(), 2u);
        EXPECT_FALSE (host.resumes[1].has_value()) << "nothing was kept: the whole file again";
        // Cleared so that the next check sees the answer given to the new download, not an earlier
        // one.
        answered.reset();
        answerWith (fileAnswer());
        EXPECT_EQ (*answered, folder / "file.pkg") << "into the chosen file, without a second sheet";
        EXPECT_EQ (host.sheets.size(), 1u);
    }

    TEST_F (TransferTest, ABrokenOffTransferBeforeItsAnswerTriesAgainThenEndsAsAFailureDoes)
    {
        auto transfer = begin();
        // Uses up both pauses without any answer from the server. Each interruption stays silent
        // because another try follows.
        for (size_t attempt = 0; attempt < host.pauses.size(); ++attempt)
        {
            host.delegate->interrupted (Failure{"Connection refused"}, std::nullopt);
            EXPECT_TRUE (host.messages.empty());
            host.pauseEnds();
        }
        // The original start and one new try for each of the two pauses, three downloads in all.
        EXPECT_EQ (host.resumes.size(), host.pauses.size() + 1);
        host.delegate->interrupted (Failure{"Connection refused"}, std::nullopt);
        EXPECT_EQ (host.messages, std::vector<std::string>{"Download interrupted for kelphall. Try again from your library."});
        // Without a chosen destination there is nothing to resume into, so the transfer is not
        // kept and ends like an ordinary failure.
        EXPECT_TRUE (host.kept.empty()) << "nothing to continue: no file was chosen";
        EXPECT_TRUE (host.map.empty());
    }

    TEST (TransferAccepts, TheShopAndStorageForProductsOnlyItsOwnAddressForTheHub)
    {
        RecordingHost host;
        auto granted = "https://" + std::string (build::releaseHost) + "/hub/macos/Tindle-Sounds-Hub-1.10.0.pkg";
        // Neither transfer is started; they exist to be asked which addresses they accept. The
        // product's own granted address plays no special part, as the hosts decide for it.
        Transfer product (host, Grant{"kelphall", "installer", "1", {}, *Url::parse (site + "/x")}, false, std::nullopt);
        // The hub's transfer ID in the product field selects the stricter rule, under which the
        // granted address itself is the measure.
        Transfer hub (host, Grant{HubRelease::transferID, "installer", "1.10.0", "universal", *Url::parse (granted)}, true,
                      std::nullopt);

        struct Case
        {
            std::string url;
            bool product, hub;
        };
        // For a product the scheme must be https and the host the shop, its www form or a storage
        // host, including the subdomain of the second one shown here. The hub's release host is
        // not among them. For the hub the whole address must match, so adding "?again" to the
        // granted one is enough to be refused.
        const Case cases[] = {
            {site + "/wp-admin/admin-post.php?action=tsh_fetch", true, false},
            {"https://www." + std::string (build::siteHost) + "/file", true, false},
            {storage, true, false},
            {"https://tindlesounds26." + std::string (build::storageHosts[1]) + "/file", true, false},
            {"http://" + std::string (build::siteHost) + "/file", false, false},
            {"https://outside.example/file", false, false},
            {granted, false, true},
            {granted + "?again", false, false},
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ (product.accepts (*Url::parse (c.url)), c.product) << c.url;
            EXPECT_EQ (hub.accepts (*Url::parse (c.url)), c.hub) << c.url;
        }
    }
} // namespace
} // namespace tsh
