/*
 * Runs downloads from a `FixtureServer` into temporary folders and checks what the delegate hears
 * and what is left on disk. A test sets how `Recorder` will answer, starts the download, then
 * pumps the message thread until the recorder holds what the test waits for; the delegate's calls
 * arrive through that pumping. Later tests use `Keeper` to collect the partial file of a cut
 * download and hand it to a second request. The last two tests check the header parsers
 * `parseContentRange` and `suggestedFilename` without a server.
 */
#include "platform/network/FileDownload.h"
#include "platform/files/FileBytes.h"
#include "support/FixtureServer.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <utility>

namespace tsh
{
namespace
{
    namespace fs = std::filesystem;
    using test::FixtureServer;
    using test::pumpUntil;
    using test::TempFolder;

    /** The server's file pattern (fixture_server.py). */
    std::string pattern (size_t size)
    {
        std::string bytes (size, '\0');
        // The `i / 251` term keeps the bytes from repeating every 256: byte 0 is 0, but byte 256
        // is (1792 + 1) % 256 = 1. A block written at the wrong offset therefore shows up in a
        // comparison.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char> ((i * 7 + i / 251) % 256);
        return bytes;
    }

    // A file that cannot be opened reads as an empty string, so a test that expects an empty file
    // has to check separately that it exists.
    std::string contents (const fs::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return {std::istreambuf_iterator<char> (in), {}};
    }

    /** Records what the download tells and answers its questions as the test says. */
    struct Recorder final : DownloadDelegate
    {
        std::vector<std::string> redirects;
        // Stays empty until the destination is asked, which is also how tests see that the
        // answer's header has arrived.
        std::optional<DownloadResponse> response;
        std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> progress;
        bool done = false;
        std::optional<Failure> failure;

        std::function<bool (const Url&)> follow = [] (const Url&) { return true; };
        // Left unset, it answers with no destination. Set it before the download starts, since the
        // question can come as soon as the test pumps.
        std::function<std::optional<fs::path> (const DownloadResponse&)> destination;
        /** Holds the destination answer back until the test releases it. */
        bool holdDestination = false;
        // Becomes non-null when the question arrives, so tests that hold the answer pump until
        // then and call it themselves.
        std::function<void (std::optional<fs::path>)> heldAnswer;
        /** Runs inside each progress call, after it is recorded. */
        std::function<void()> duringProgress;

        void willRedirect (const Url& next, std::function<void (bool)> answer) override
        {
            redirects.push_back (next.text());
            answer (follow (next));
        }

        void decideDestination (const DownloadResponse& r, std::function<void (std::optional<fs::path>)> answer) override
        {
            EXPECT_FALSE (response.has_value()) << "the destination is asked once";
            // Stored before answering, so the response is known even while the answer is held
            // back.
            response = r;
            if (holdDestination)
                heldAnswer = std::move (answer);
            else
                answer (destination ? destination (r) : std::nullopt);
        }

        void progressed (std::int64_t completed, std::optional<std::int64_t> expected) override
        {
            // Recorded before the hook runs, so a hook that reads `progress.size()` counts the
            // call it is in.
            progress.emplace_back (completed, expected);
            if (duringProgress)
                duringProgress();
        }

        void finished() override { done = true; }
        void failed (const Failure& reason) override { failure = reason; }

        // True after either ending. A cancelled download or a refused answer reaches neither, so
        // those tests pump for a fixed time instead of waiting for this.
        bool ended() const { return done || failure.has_value(); }
    };

    /**
        Ready once the thread that first arms it has ended; armed from a download's worker, it
        tells that every call the worker queues is queued, without joining it.
    */
    class ThreadEnd
    {
    public:
        // The thread-local is built on a thread's first call and destroyed when that thread exits,
        // which sets the promise; further calls on the same thread do nothing. Just one thread may
        // arm an object, because setting the promise a second time would throw from a destructor.
        void arm() { thread_local Signal signal{promise}; }
        // Gives up after ten seconds and returns false, so a worker that never ends fails the test
        // and does not hang it.
        bool wait() { return ended.wait_for (std::chrono::seconds (10)) == std::future_status::ready; }

    private:
        struct Signal
        {
            // Refers to the promise of the `ThreadEnd` that armed it, so that object must outlive
            // the thread.
            std::promise<void>& promise;
            ~Signal() { promise.set_value(); }
        };
        std::promise<void> promise;
        // Declared after `promise`, because members are initialised in order and this one takes
        // its future from it.
        std::future<void> ended = promise.get_future();
    };

    // Members are destroyed in reverse order, so `download` goes first, while the recorder it
    // reports to, the folder it writes in and the server still exist. Keep `download` last.
    struct FileDownloadTest : ::testing::Test
    {
        FixtureServer server;
        TempFolder folder;
        Recorder recorder;
        std::unique_ptr<FileDownload> download;

        // The path has to form a valid address, since the parse result is dereferenced unchecked.
        // The empty last member means that no extra header fields are supplied.
        void start (const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds (10))
        {
            DownloadRequest request{*Url::parse (server.url (path)), timeout, {}};
            download = startFileDownload (std::move (request), recorder);
        }

        void saveAs (const std::string& name)
        {
            // `name` is captured by value because the question is answered long after this method
            // has returned.
            recorder.destination = [this, name] (const DownloadResponse&) { return folder / name; };
        }
    };

    TEST_F (FileDownloadTest, AFileTakesItsNameOnlyWhenCompleteWithItsAnswerAndProgress)
    {
        saveAs ("Kelp Hall.pkg");
        start ("/download/file?size=3000000");
        ASSERT_TRUE (pumpUntil ([&] { return recorder.ended(); }));

        // `value_or` lets the message be built even when there is no failure to quote.
        EXPECT_TRUE (recorder.done) << recorder.failure.value_or (Failure{}).reason;
        ASSERT_TRUE (recorder.response);
        EXPECT_EQ (recorder.response->status, 200);
        EXPECT_EQ (recorder.response->mimeType, "application/octet-stream");
        EXPECT_EQ (recorder.response->expectedLength, 3000000);
        EXPECT_EQ (recorder.response->suggestedFilename, "file");
        EXPECT_EQ (contents (folder / "Kelp Hall.pkg"), pattern (3000000));
        // The exact listing also shows that no temporary file remains beside the finished one.
        EXPECT_EQ (folder.entries(), std::vector<std::string>{"Kelp Hall.pkg"});

        ASSERT_FALSE (recorder.progress.empty());
        EXPECT_EQ (recorder.progress.back().first, 3000000);
        EXPECT_EQ (recorder.progress.back().second, 3000000);
        // Equal neighbours are allowed: the count may stand still between two calls but must not
        // go back.
        for (size_t i = 1; i < recorder.progress.size(); ++i)
            EXPECT_LE (recorder.progress[i - 1].first, recorder.progress[i].first);
    }

    TEST_F (FileDownloadTest, AnUnsizedBodyHasNoExpectedLength)
    {
        saveAs ("unsized.bin");
        start ("/download/unsized?size=200000");
        ASSERT_TRUE (pumpUntil ([&] { return recorder.ended(); }));

        EXPECT_TRUE (recorder.done) << recorder.failure.value_or (Failure{}).reason;
        EXPECT_FALSE (recorder.response->expectedLength.has_value());
        EXPECT_EQ (contents (folder / "unsized.bin"), pattern (200000));
        // The total stays unknown to the end, even when all 200000 bytes have arrived.
        EXPECT_EQ (recorder.progress.back(), std::make_pair (std::int64_t{200000}, std::optional<std::int64_t>()));
    }

    TEST_F (FileDownloadTest, EachRedirectIsOfferedBeforeItIsRequested)
    {
        saveAs ("moved.bin");
        auto target = "/download/file?size=5000";
        // The target is encoded twice because it passes through two redirects. The first decodes
        // it to `/download/redirect?to=%2Fdownload%2Ffile%3Fsize%3D5000`, and the second decodes
        // that to `/download/file?size=5000`.
        start ("/download/redirect?to=" + std::string ("%2Fdownload%2Fredirect%3Fto%3D%252Fdownload%252Ffile%253Fsize%253D5000"));
        ASSERT_TRUE (pumpUntil ([&] { return recorder.ended(); }));

        EXPECT_TRUE (recorder.done) << recorder.failure.value_or (Failure{}).reason;
        ASSERT_EQ (recorder.redirects.size(), 2u);
        EXPECT_EQ (recorder.redirects[1], server.url (target));
        // The response carries the address that finally answered, not the one first requested.
        EXPECT_EQ (recorder.response->url->text(), server.url (target));
        EXPECT_EQ (contents (folder / "moved.bin"), pattern (5000));
    }

    TEST_F (FileDownloadTest, ARefusedRedirectIsTheFinalAnswerAndItsTargetIsNeverAsked)
    {
        saveAs ("never.bin");
        recorder.follow = [] (const Url&) { return false; };
        recorder.destination = [] (const DownloadResponse&) { return std::nullopt; };
        start ("/download/redirect?to=%2Fdownload%2Fforeign");
        ASSERT_TRUE (pumpUntil ([&] { return recorder.response.has_value(); }));
        // Nothing signals that no further call is coming, so the test gives a wrong call or a
        // request to the target time to show itself.
        test::pumpFor (std::chrono::milliseconds (300));

        // The redirect itself becomes the response, and the delegate is asked for its destination
        // like any other.
        EXPECT_EQ (recorder.response->status, 302);
        EXPECT_FALSE (recorder.ended()) << "a refused answer ends without another call";
        EXPECT_EQ (server.requestCount ("/download/foreign"), 0);
        EXPECT_TRUE (folder.entries().empty());
    }

    TEST_F (FileDownloadTest, FailuresLeaveNothingUnderTheFinalNameNorAPartialFile)
    {
        struct Case
        {
            const char* path;
            std::chrono::milliseconds timeout;
            const char* why;
        };
        // The cut case has ample time, so its failure comes from the connection. The stalled one
        // relies on the 800 ms time-out to end it, well inside the fixture's usual ten seconds.
        for (auto [path, timeout, why] : {Case{"/download/cut?size=400000", std::chrono::seconds (10), "connection cut"},
                                          Case{"/download/stall?size=400000", std::chrono::milliseconds (800), "server stalls"}})
        {
            // Each case gets its own folder and recorder, declared before `running` so that they
            // outlive it.
            TempFolder own;
            Recorder told;
            told.destination = [&] (const DownloadResponse&) { return own / "broken.bin"; };
            auto running = startFileDownload ({*Url::parse (server.url (path)), timeout, {}}, told);
            ASSERT_TRUE (pumpUntil ([&] { return told.ended(); })) << why;
            EXPECT_TRUE (told.failure.has_value()) << why;
            EXPECT_FALSE (told.done) << why;
            // An empty folder rules out the final name and a partial file alike. `Recorder` does
            // not override `interrupted`, so this is the outcome for a delegate that takes no
            // partial file over.
            EXPECT_TRUE (own.entries().empty()) << why;
        }
    }

    TEST_F (FileDownloadTest, AnAnswerWithoutABodyStillAsksWhereItGoes)
    {
        saveAs ("empty.bin");
        start ("/download/empty");
        ASSERT_TRUE (pumpUntil ([&] { return recorder.ended(); }));

        EXPECT_TRUE (recorder.done) << recorder.failure.value_or (Failure{}).reason;
        EXPECT_EQ (recorder.response->status, 204);
        // Checked apart from the size: a 204 has no body, yet the download still has to create the
        // file it was given a name for.
        EXPECT_TRUE (fs::exists (folder / "empty.bin"));
        EXPECT_EQ (fs::file_size (folder / "empty.bin"), 0u);
    }

    TEST_F (FileDownloadTest, TheAnswerWaitsForTheDestinationWithoutTimingOut)
    {
        recorder.holdDestination = true;
        // The 300 ms time-out is shorter than the 800 ms for which the answer is held, so the
        // download would fail here if waiting for the delegate counted as silence from the server.
        start ("/download/file?size=100000", std::chrono::milliseconds (300));
        ASSERT_TRUE (pumpUntil ([&] { return recorder.heldAnswer != nullptr; }));
        test::pumpFor (std::chrono::milliseconds (800)); // the user takes longer than the time-out
        recorder.heldAnswer (folder / "late.bin");
        ASSERT_TRUE (pumpUntil ([&] { return recorder.ended(); }));

        EXPECT_TRUE (recorder.done) << recorder.failure.value_or (Failure{}).reason;
        EXPECT_EQ (contents (folder / "late.bin"), pattern (100000));
    }

    TEST_F (FileDownloadTest, CancellingWhileTheDestinationIsAskedEndsSilentlyAndCleanly)
    {
        recorder.holdDestination = true;
        start ("/download/file?size=100000");
        ASSERT_TRUE (pumpUntil ([&] { return recorder.heldAnswer != nullptr; }));
        // The order matters: the download is cancelled while its question is open, and the late
        // answer comes while the object still exists.
        download->cancel();
        recorder.heldAnswer (folder / "cancelled.bin"); // an answer after the cancel changes nothing
        test::pumpFor (std::chrono::milliseconds (400));
        // Destroyed before the folder is listed, so the check also covers what the destructor
        // does.
        download.reset();

        EXPECT_FALSE (recorder.ended());
        EXPECT_TRUE (folder.entries().empty());
    }

    TEST_F (FileDownloadTest, CallsQueuedBeforeTheCancelAreNeverHeard)
    {
        // The message thread is held while the worker writes the whole file and queues its
        // progress and its end; the cancel comes before the queued calls are dispatched. Between
        // turns, a busy machine may already have dispatched a progress call with the answer.
        struct Case
        {
            bool fromProgress;
            const char* why;
        };
        for (auto [fromProgress, why] :
             {Case{false, "cancelled between turns"}, Case{true, "cancelled from its own first progress call"}})
        {
            TempFolder own;
            Recorder told;
            // Declared before `running`, so the promise is still there when the download is
            // destroyed and its worker is gone.
            ThreadEnd workerEnded;
            told.destination = [&] (const DownloadResponse&) { return own / "queued.bin"; };
            auto running = startFileDownload ({*Url::parse (server.url ("/download/file?size=300000")), std::chrono::seconds (10),
                                               [&] (const Url&)
                                               {
                                                   // The header fields are asked for on the worker, so
                                                   // arming here ties the signal to the end of that
                                                   // thread.
                                                   workerEnded.arm();
                                                   return std::vector<std::string>();
                                               }},
                                              told);
            bool cancelled = false, waited = false;
            size_t heardBeforeCancel = 0;
            // Blocks the message thread until the worker has ended, notes how many progress calls
            // were heard, and cancels. By then the worker has queued all its calls, and whichever
            // are still undelivered must be dropped.
            auto holdThenCancel = [&]
            {
                // Makes a second call harmless: in the progress case this has already run inside
                // the first progress call when the test calls it again below.
                if (std::exchange (cancelled, true))
                    return;
                waited = workerEnded.wait();
                heardBeforeCancel = told.progress.size();
                running->cancel();
            };
            if (fromProgress)
                told.duringProgress = holdThenCancel;

            // Pumping stops as soon as the destination is answered or the first progress call is
            // heard, before the end of the download is waited for.
            ASSERT_TRUE (pumpUntil ([&] { return fromProgress ? ! told.progress.empty() : told.response.has_value(); })) << why;
            holdThenCancel();
            ASSERT_TRUE (waited) << why;
            // Dispatches whatever was still queued; a call that slips past the cancel would be
            // recorded here.
            test::pumpPending();

            EXPECT_EQ (told.progress.size(), heardBeforeCancel) << why << ": nothing heard after the cancel";
            // When cancelled from inside a progress call, that call is the single one heard. In
            // the other case zero or more may have come before the cancel.
            EXPECT_TRUE (! fromProgress || heardBeforeCancel == 1) << why;
            EXPECT_FALSE (told.ended()) << why;
        }
    }

    TEST_F (FileDownloadTest, AFileThatAppearsUnderTheNameMeanwhileIsNeverReplaced)
    {
        recorder.holdDestination = true;
        start ("/download/file?size=100000");
        ASSERT_TRUE (pumpUntil ([&] { return recorder.heldAnswer != nullptr; }));
        // The user's file appears after the download started and before it is committed; written
        // before the answer, so that a fast download cannot finish first.
        std::ofstream (folder / "taken.bin") << "the user's own file";
        recorder.heldAnswer (folder / "taken.bin");
        ASSERT_TRUE (pumpUntil ([&] { return recorder.ended(); }));

        EXPECT_TRUE (recorder.failure.has_value());
        EXPECT_EQ (contents (folder / "taken.bin"), "the user's own file");
        // The listing shows that the failed download also removed its own partial file.
        EXPECT_EQ (folder.entries(), std::vector<std::string>{"taken.bin"});
    }

    TEST_F (FileDownloadTest, EveryHopGetsTheHeaderFieldsMeantForIt)
    {
        saveAs ("echo.txt");
        std::vector<std::string> asked;
        DownloadRequest request{*Url::parse (server.url ("/download/redirect?to=%2Fdownload%2Fecho")), std::chrono::seconds (10),
                                [&] (const Url& hop) -> std::vector<std::string>
                                {
                                    asked.push_back (hop.path());
                                    // The value counts the hops asked so far, so the first request
                                    // carries `hop=1` and the second `hop=2`. The echoed `hop=2`
                                    // shows that fields are asked for afresh and not carried over
                                    // from the first hop.
                                    return {"Cookie: hop=" + std::to_string (asked.size())};
                                }};
        download = startFileDownload (std::move (request), recorder);
        ASSERT_TRUE (pumpUntil ([&] { return recorder.ended(); }));

        EXPECT_EQ (asked, (std::vector<std::string>{"/download/redirect", "/download/echo"}));
        EXPECT_EQ (contents (folder / "echo.txt"), "hop=2");
    }

    /** Keeps what a broken-off download hands over, as a transfer that continues downloads does. */
    struct Keeper final : DownloadDelegate
    {
        Recorder told;
        // The outer optional tells whether `interrupted` was called at all, the inner one whether
        // it came with a partial file.
        std::optional<std::optional<KeptPartial>> kept;

        void willRedirect (const Url& next, std::function<void (bool)> answer) override
        {
            told.willRedirect (next, std::move (answer));
        }
        void decideDestination (const DownloadResponse& r, std::function<void (std::optional<fs::path>)> answer) override
        {
            told.decideDestination (r, std::move (answer));
        }
        void progressed (std::int64_t completed, std::optional<std::int64_t> expected) override
        {
            told.progressed (completed, expected);
        }
        void finished() override { told.finished(); }
        void failed (const Failure& reason) override { told.failed (reason); }
        void interrupted (const Failure& reason, std::optional<KeptPartial> partial) override
        {
            kept = std::move (partial);
            // Also recorded as a failure, so `ended()` turns true and waiting tests stop pumping.
            told.failed (reason);
        }
    };

    /** Downloads a ranged file that closes after `cut` bytes; what it kept. */
    KeptPartial cutAt (FixtureServer& server, const fs::path& folder, int cut)
    {
        Keeper first;
        first.told.destination = [&] (const DownloadResponse&) { return folder / "whole.bin"; };
        auto running = startFileDownload (
            {*Url::parse (server.url ("/download/ranged?size=40000&cut=" + std::to_string (cut))), std::chrono::seconds (10), {}},
            first);
        // `EXPECT` is used because the fatal `ASSERT` macros need a function that returns void.
        EXPECT_TRUE (pumpUntil ([&] { return first.told.ended(); }));
        EXPECT_TRUE (first.kept.has_value() && first.kept->has_value()) << "a cut connection keeps what it wrote";
        // Flattens both optionals to an empty `KeptPartial` if the expectation above failed, so
        // the caller's checks fail in turn without a bad dereference.
        return first.kept.value_or (std::nullopt).value_or (KeptPartial{});
    }

    TEST_F (FileDownloadTest, ACutDownloadKeepsItsHiddenFileAndContinuesWithOnlyTheRest)
    {
        auto kept = cutAt (server, folder.path(), 15000);
        EXPECT_EQ (kept.bytes, 15000);
        EXPECT_EQ (kept.validator, "\"v1\"");
        EXPECT_EQ (contents (kept.file), pattern (15000));
        EXPECT_EQ (folder.entries(), std::vector<std::string>{kept.file.filename().string()}) << "only the hidden file";

        saveAs ("whole.bin");
        // The fourth member hands over the kept file, its length and its validator, which turns
        // the request into one for the rest.
        download = startFileDownload (
            {*Url::parse (server.url ("/download/ranged?size=40000&cut=15000")), std::chrono::seconds (10), {}, kept}, recorder);
        ASSERT_TRUE (pumpUntil ([&] { return recorder.ended(); }));
        EXPECT_TRUE (recorder.done) << recorder.failure.value_or (Failure{}).reason;
        EXPECT_EQ (recorder.response->status, 206);
        EXPECT_TRUE (recorder.response->continuesAt (15000));
        // The 206 itself brings 25000 bytes; the length and the progress are counted with the
        // 15000 already on disk.
        EXPECT_EQ (recorder.response->expectedLength, 40000) << "shown against the whole file";
        EXPECT_EQ (server.requestCount ("/range/15000"), 1);
        EXPECT_EQ (contents (folder / "whole.bin"), pattern (40000));
        // The hidden file is gone from the listing: the finished download leaves just the final
        // name.
        EXPECT_EQ (folder.entries(), std::vector<std::string>{"whole.bin"});
        EXPECT_EQ (recorder.progress.back(), std::make_pair (std::int64_t{40000}, std::optional<std::int64_t> (40000)));
    }

    TEST_F (FileDownloadTest, AnswersToARequestForTheRestEitherContinueStartOverOrFail)
    {
        // `whole` tells whether the second download should end with the complete file or fail.
        struct Case
        {
            const char* query;
            bool whole;
            const char* why;
        };
        const Case cases[] = {
            {"&etag=v2", true, "the file changed: If-Range gets the whole file, written afresh"},
            {"&how=ignore", true, "ranges ignored: the whole file, written afresh"},
            {"&how=mismatch", false, "a 206 that starts elsewhere is never written into the file"},
        };
        for (const auto& [query, whole, why] : cases)
        {
            TempFolder own;
            // The first download is cut under the server's default validator; the queries below
            // change how the second request is answered.
            auto kept = cutAt (server, own.path(), 15000);
            Recorder told;
            told.destination = [&] (const DownloadResponse&) { return own / "whole.bin"; };
            auto running = startFileDownload ({*Url::parse (server.url ("/download/ranged?size=40000" + std::string (query))),
                                               std::chrono::seconds (10),
                                               {},
                                               kept},
                                              told);
            ASSERT_TRUE (pumpUntil ([&] { return told.ended(); })) << why;
            EXPECT_EQ (told.done, whole) << why;
            // A fresh start must replace the kept bytes: appending the full body to them would
            // give 55000 bytes, not 40000. After a mismatch the kept file is removed too, so it
            // cannot be continued again.
            if (whole)
                EXPECT_EQ (contents (own / "whole.bin"), pattern (40000)) << why;
            else
                EXPECT_TRUE (own.entries().empty()) << why << ": neither the file nor its hidden part stays";
        }
    }

    TEST (ContentRange, OneRangeOfBytesOnly)
    {
        struct Case
        {
            const char* text;
            std::optional<ContentRange> range;
        };
        // Both ends are inclusive, so 0-99 is all of 100 bytes and 0-100 runs one past the end. An
        // unknown total (`*`) is accepted, but a missing range, reversed ends, another unit or no
        // total at all is not.
        const Case cases[] = {
            {"bytes 0-99/100", ContentRange{0, 99, 100}},
            {"bytes 400-999/1000", ContentRange{400, 999, 1000}},
            {"bytes 5-9/*", ContentRange{5, 9, std::nullopt}},
            {"bytes */100", std::nullopt},
            {"bytes 9-5/100", std::nullopt},
            {"bytes 0-100/100", std::nullopt},
            {"items 0-9/10", std::nullopt},
            {"bytes -1-9/10", std::nullopt},
            {"bytes 0-9", std::nullopt},
            {"", std::nullopt},
        };
        for (const auto& [text, range] : cases)
            EXPECT_EQ (parseContentRange (text), range) << text;
    }

    TEST (SuggestedFilename, ComesFromTheDispositionElseTheAddress)
    {
        auto address = Url::parse ("https://storage.example/releases/Kelp%20Hall.pkg?sig=1");
        struct Case
        {
            const char* disposition;
            const char* expected;
        };
        // Without a usable disposition the name is the last path segment, decoded and without the
        // query. The encoded `filename*` wins over a plain `filename` that follows it. Parameter
        // names match in any case but as a whole, so `myfilename` does not count.
        for (auto [disposition, expected] :
             {Case{"", "Kelp Hall.pkg"}, Case{"attachment; filename=\"Drift Forge.zip\"", "Drift Forge.zip"},
              Case{"attachment; filename=plain.pkg", "plain.pkg"},
              Case{"attachment; filename*=UTF-8''Sw%C3%A9ll.pkg; filename=\"fallback.pkg\"", "Sw\xc3\xa9ll.pkg"},
              Case{"attachment; FILENAME=\"Upper.pkg\"", "Upper.pkg"},
              Case{"attachment; myfilename=\"not-this.pkg\"", "Kelp Hall.pkg"}})
            EXPECT_EQ (suggestedFilename (disposition, address), expected) << disposition;
    }
} // namespace
} // namespace tsh
