/*
 * Downloads one file on a worker thread, while a delegate on the message thread decides about
 * redirects and the destination. run() calls download(), which performs one request per hop;
 * libcurl's callbacks collect the headers and stream the body into a PartialFile. Questions are
 * posted through the guard, and their answers come back in Shared's slots under its mutex, with a
 * wake-up of the multi handle. A body that arrives before its destination is known pauses the
 * transfer until the answer is there. At the end the file is committed, kept for a later
 * continuation or dropped, and the delegate is told unless the download was cancelled.
 */
#include "FileDownload.h"
#include "AsciiText.h"
#include "platform/files/PartialFile.h"
#include "platform/threads/MessageThread.h"

#include "CurlHandle.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <variant>

namespace tsh
{
namespace
{
    using Clock = std::chrono::steady_clock;
    using Destination = std::optional<std::filesystem::path>;

    // Hops count from 0, so 16 redirects can be followed with 17 requests; a redirect in the
    // answer at hop 16 ends the download.
    constexpr int maximumHops = 16;
    constexpr auto progressInterval = std::chrono::milliseconds (250);
    // The longest single wait of the worker. Answers and a cancel wake it sooner, so this mainly
    // bounds how late a silent server is noticed.
    constexpr auto pollInterval = std::chrono::milliseconds (200);
    constexpr const char* cannotWrite = "The file could not be written.";
    constexpr const char* otherPart = "The server sent another part of the file.";

    /** The transport's failures that another try may get past: the connection, not the request. */
    bool brokeOff (CURLcode result)
    {
        // These codes lead to interrupted(), with what can be continued; the others lead to
        // failed().
        switch (result)
        {
            case CURLE_OPERATION_TIMEDOUT:
            case CURLE_COULDNT_CONNECT:
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_RECV_ERROR:
            case CURLE_SEND_ERROR:
            case CURLE_PARTIAL_FILE:
            case CURLE_GOT_NOTHING:
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_HTTP2:
            case CURLE_HTTP2_STREAM:
                return true;
            default:
                return false;
        }
    }

    /** The whole file is at its destination. */
    struct Complete
    {
    };

    /** Ended without a word: cancelled, a destination or redirect refused. */
    struct Stopped
    {
    };

    /** How a download ends, as its worker sees it. */
    using Ending = std::variant<Complete, Stopped, Failure>;

    // The name must be given in lower case and without its colon. "Content-Length: 42\r\n" asked
    // for "content-length" gives "42". Another header and one with an empty value both give an
    // empty string, so callers cannot tell them apart.
    std::string headerValue (std::string_view line, std::string_view name)
    {
        if (line.size() <= name.size() || line[name.size()] != ':' || asciiLowercase (line.substr (0, name.size())) != name)
            return {};
        auto value = line.substr (name.size() + 1);
        while (! value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix (1);
        while (! value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
            value.remove_suffix (1);
        return std::string (value);
    }

    /** The state a download's worker shares with the message thread. */
    struct Shared
    {
        std::mutex mutex;
        // No value means not answered yet, which differs from an answer of false.
        std::optional<bool> followAnswer;
        // Two levels of optional: the outer one is empty until the delegate answers, the inner one
        // is empty when it refuses a destination.
        std::optional<Destination> destinationAnswer;
        std::atomic<bool> cancelled{false}; // the worker polls it to stop early; the guard silences the delegate
        CURLM* multi = nullptr;             // woken when an answer or the cancel arrives
    };

    class CurlFileDownload final : public FileDownload
    {
    public:
        CurlFileDownload (DownloadRequest r, DownloadDelegate& d)
            : request (std::move (r))
            , delegate (d)
        {
            worker = std::thread ([this] { run(); });
        }

        ~CurlFileDownload() override
        {
            // The worker uses this object's members until run() returns, so it is joined before
            // they go. The cancel comes first to keep that wait short.
            cancel();
            worker.join();
        }

        void cancel() override
        {
            guard.revoke(); // what the worker queued before it saw the cancel is dropped too
            // Holding the mutex keeps the multi handle alive during the wake-up, since the worker
            // must take the same mutex to clear the pointer before it cleans the handle up.
            std::scoped_lock lock (shared->mutex);
            shared->cancelled = true;
            if (shared->multi != nullptr)
                curlLibrary().multiWakeup (shared->multi);
        }

    private:
        /** The head of the answer being received. */
        struct Hop
        {
            long status = 0;
            std::string location, contentType, disposition, contentRange, etag, lastModified;
            std::optional<std::int64_t> expectedLength;
        };

        // Worker thread --------------------------------------------------------------------------

        void run()
        {
            const auto& libcurl = curlLibrary();
            if (! libcurl.loaded())
                return tell ([this, reason = *libcurl.problem] { delegate.failed (reason); });
            std::unique_ptr<CURLM, decltype (&curl_multi_cleanup)> multi (libcurl.multiInit(), libcurl.multiCleanup);
            {
                std::scoped_lock lock (shared->mutex);
                shared->multi = multi.get();
            }
            auto url = request.url;
            auto ending = download (multi.get(), url);
            {
                // Cleared before the handle is cleaned up at the end of this function, so a late
                // answer or cancel finds null and wakes nothing.
                std::scoped_lock lock (shared->mutex);
                shared->multi = nullptr;
            }
            // This must come before the reset below, because keeping the partial file moves it out
            // of the member.
            auto kept = keptPartial (ending);
            file.reset(); // what never took the destination's name goes
            if (shared->cancelled)
                return;
            if (std::holds_alternative<Complete> (ending))
                return tell ([this] { delegate.finished(); });
            auto* failure = std::get_if<Failure> (&ending);
            // The kept part may have no value here, when the connection broke before a file was
            // opened and there was none to continue.
            if (failure != nullptr && brokenOff)
                return tell ([this, reason = *failure, kept = std::move (kept)]
                             { delegate.interrupted (reason, std::move (kept)); });
            if (failure != nullptr)
                tell ([this, reason = *failure] { delegate.failed (reason); });
        }

        /**
            What a broken-off download leaves to continue: the file as written so far, or the one it
            was to continue when it never got that far. Nothing for any other ending.
        */
        std::optional<KeptPartial> keptPartial (const Ending& ending)
        {
            if (! std::holds_alternative<Failure> (ending) || ! brokenOff || shared->cancelled)
                return std::nullopt;
            if (! file)
                return request.resume;
            // The size is read first because keep() takes the file's contents away from the
            // member.
            auto bytes = file->size();
            return KeptPartial{std::move (*file).keep(), bytes, fileValidator};
        }

        /** Follows the hops to the final answer and streams its body to the destination. */
        Ending download (CURLM* multi, Url url)
        {
            for (int hop = 0;; ++hop)
            {
                // Headers of the previous hop must not leak into this one: an old location would
                // make a plain answer look like a redirect.
                current = Hop{};
                auto failure = perform (multi, url);
                if (shared->cancelled)
                    return Stopped{};
                // Tested before the failure, since perform() reports no failure for a refusal. A
                // delegate that gives no destination ends the download silently; a destination
                // that could not be opened ends it with the reason.
                if (refused)
                    return writeFailed ? Ending (Failure{writeFailure}) : Ending (Stopped{});
                if (failure)
                    return std::move (*failure);

                if (! file) // nothing was streamed: a redirect, or an answer without a body
                {
                    if (auto next = redirectTarget (url))
                    {
                        if (hop == maximumHops)
                            return Failure{"Too many redirects."};
                        auto follow = ask<bool> (&Shared::followAnswer, [this, next = *next] (auto answer)
                                                 { delegate.willRedirect (next, std::move (answer)); });
                        if (! follow)
                            return Stopped{};
                        if (*follow)
                        {
                            url = *next;
                            continue;
                        }
                    }
                    // A redirect that is not followed is the final answer, as is one without a body.
                    auto destination = ask<Destination> (&Shared::destinationAnswer, [this, response = response()] (auto answer)
                                                         { delegate.decideDestination (response, std::move (answer)); });
                    // The outer optional is empty after a cancel, the inner one when the delegate
                    // refused.
                    if (! destination || ! *destination)
                        return Stopped{};
                    // Opened even though no body came, so that an empty answer is still saved as
                    // an empty file.
                    if (! openPartial (**destination))
                        return Failure{writeFailure};
                }
                if (auto unsaved = finish())
                    return std::move (*unsaved);
                return Complete{};
            }
        }

        /** Runs one request to its end; the transport's failure, or no value. */
        std::optional<Failure> perform (CURLM* multi, const Url& url)
        {
            const auto& libcurl = curlLibrary();
            // Redirects stay off: each hop is offered to the delegate first.
            auto fields = request.headersFor ? request.headersFor (url) : std::vector<std::string>();
            // With 1000 bytes kept this asks for "bytes=1000-". If-Range ties the request to the
            // version those bytes came from: when the validator no longer matches, the server
            // sends the whole file with a 200 instead of a 206.
            if (asksForTheRest())
            {
                fields.push_back ("Range: bytes=" + std::to_string (request.resume->bytes) + "-");
                fields.push_back ("If-Range: " + request.resume->validator);
            }
            CurlHandle easy (url.text(), fields);
            if (! easy)
                return Failure{CurlHandle::cannotStart};

            // Only connecting is timed by libcurl. Silence after that is measured in drive(),
            // which can leave out the time spent waiting for the delegate.
            easy.set (CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (request.timeout.count()));
            easy.set (CURLOPT_BUFFERSIZE, 512L * 1024L);
            easy.set (CURLOPT_HEADERFUNCTION, &CurlFileDownload::headerLine);
            easy.set (CURLOPT_HEADERDATA, this);
            easy.set (CURLOPT_WRITEFUNCTION, &CurlFileDownload::bodyBytes);
            easy.set (CURLOPT_WRITEDATA, this);
            easy.set (CURLOPT_PRIVATE, this);

            auto* handle = easy.get();

            easyHandle = handle;
            currentUrl = url;
            // Restarted for each hop, or the time the delegate took over the last redirect would
            // count as silence of the server.
            lastActivity = Clock::now();
            libcurl.multiAddHandle (multi, handle);
            auto result = drive (multi);
            // The handle has to leave the multi handle before the local CurlHandle cleans it up.
            libcurl.multiRemoveHandle (multi, handle);
            easyHandle = nullptr;

            // A cancel and a refusal are no transport failures; download() recognises them by
            // their flags.
            if (result == CURLE_OK || shared->cancelled || refused)
                return std::nullopt;
            // A failed write is not worth continuing, so it never counts as a broken connection.
            // The flag decides between interrupted() and failed() in run().
            brokenOff = ! writeFailed && brokeOff (result);
            if (result == CURLE_OPERATION_TIMEDOUT)
                return Failure{"The server stopped answering."};
            if (writeFailed)
                return Failure{cannotWrite};
            return easy.failure (result);
        }

        /** Runs the transfer until it ends, answering the owner's decisions as they arrive. */
        CURLcode drive (CURLM* multi)
        {
            const auto& libcurl = curlLibrary();
            for (;;)
            {
                int running = 0;
                libcurl.multiPerform (multi, &running);
                int queued = 0;
                // The multi handle carries one transfer at a time, so the first finished message
                // is the result of this one.
                while (auto* message = libcurl.multiInfoRead (multi, &queued))
                    if (message->msg == CURLMSG_DONE)
                        return message->data.result;

                // The code only ends the loop: perform() sees the same flags and turns it into no
                // failure.
                if (shared->cancelled || refused)
                    return CURLE_ABORTED_BY_CALLBACK;
                // While the transfer is paused for the delegate nothing arrives, so the time-out
                // is not applied then.
                if (waitingForDestination)
                    resumeWhenDecided();
                else if (Clock::now() - lastActivity > request.timeout)
                    return CURLE_OPERATION_TIMEDOUT;

                libcurl.multiPoll (multi, nullptr, 0, static_cast<int> (pollInterval.count()), nullptr);
            }
        }

        static size_t headerLine (char* data, size_t size, size_t count, void* user)
        {
            // libcurl passes one header line per call, without a terminating zero. A header that
            // is repeated within an answer keeps its last non-empty value.
            auto& self = *static_cast<CurlFileDownload*> (user);
            std::string_view line (data, size * count);
            self.lastActivity = Clock::now();
            if (line.starts_with ("HTTP/"))
            {
                self.current = Hop{}; // a new answer (after an interim one) starts afresh
                // In "HTTP/1.1 206 Partial Content" the space is at 8, and the three characters
                // after it give 206.
                if (auto space = line.find (' '); space != std::string_view::npos)
                    self.current.status = std::strtol (std::string (line.substr (space + 1, 3)).c_str(), nullptr, 10);
            }
            else if (auto location = headerValue (line, "location"); ! location.empty())
                self.current.location = location;
            else if (auto type = headerValue (line, "content-type"); ! type.empty())
                self.current.contentType = type;
            else if (auto disposition = headerValue (line, "content-disposition"); ! disposition.empty())
                self.current.disposition = disposition;
            else if (auto length = headerValue (line, "content-length"); ! length.empty())
                self.current.expectedLength = std::strtoll (length.c_str(), nullptr, 10);
            else if (auto range = headerValue (line, "content-range"); ! range.empty())
                self.current.contentRange = range;
            else if (auto etag = headerValue (line, "etag"); ! etag.empty())
                self.current.etag = etag;
            else if (auto modified = headerValue (line, "last-modified"); ! modified.empty())
                self.current.lastModified = modified;
            // Any other count would make libcurl abort the transfer.
            return size * count;
        }

        static size_t bodyBytes (char* data, size_t size, size_t count, void* user)
        {
            return static_cast<CurlFileDownload*> (user)->receive (data, size * count);
        }

        size_t receive (const char* data, size_t bytes)
        {
            lastActivity = Clock::now();
            // Reported as taken although dropped, so the transfer can end normally and download()
            // can look at the redirect.
            if (isRedirect())
                return bytes; // the body of a redirect is never kept

            if (! file)
            {
                if (! waitingForDestination)
                {
                    // Set before asking, so that the question is posted once; resumeWhenDecided()
                    // clears it.
                    waitingForDestination = true;
                    post ([this, response = response()] (auto answer)
                          { delegate.decideDestination (response, std::move (answer)); },
                          &Shared::destinationAnswer);
                }
                // libcurl keeps these bytes and delivers them again after the pause, so they are
                // neither stored nor counted here.
                return CURL_WRITEFUNC_PAUSE;
            }

            if (! file->write ({data, bytes}))
            {
                // Returning fewer bytes than were given ends the transfer with a write error; the
                // flag lets perform() name the cause.
                writeFailed = true;
                return 0;
            }
            written += static_cast<std::int64_t> (bytes);
            reportProgress (false);
            return bytes;
        }

        bool isRedirect() const { return current.status >= 300 && current.status < 400 && ! current.location.empty(); }

        std::optional<Url> redirectTarget (const Url& from) const
        {
            if (! isRedirect())
                return std::nullopt;
            // A relative location is resolved against the address of the hop that sent it. One
            // that cannot be resolved gives no value, and the answer is then treated as final.
            return from.resolve (current.location);
        }

        DownloadResponse response() const
        {
            DownloadResponse answer;
            answer.url = currentUrl;
            answer.status = current.status;
            // "Text/HTML ; charset=utf-8" becomes "text/html": cut at the semicolon, trimmed, then
            // put in lower case.
            auto type = current.contentType.substr (0, current.contentType.find (';'));
            while (! type.empty() && type.back() == ' ')
                type.pop_back();
            answer.mimeType = asciiLowercase (type);
            if (current.expectedLength && *current.expectedLength >= 0)
                answer.expectedLength = current.expectedLength;
            answer.suggestedFilename = suggestedFilename (current.disposition, currentUrl);
            // Either of the two can later serve in If-Range; the entity tag is preferred. It is
            // empty when the server sent neither, and such a download cannot be continued with a
            // range.
            answer.validator = current.etag.empty() ? current.lastModified : current.etag;
            // When continuing at 1000 with "bytes 1000-4999/5000", the content length is 4000 but
            // the expected length becomes 5000, on the same scale as the written count, which then
            // starts at 1000.
            if (current.status == 206)
                answer.range = parseContentRange (current.contentRange);
            // The rest of a file is shown against the whole of it.
            if (asksForTheRest() && answer.continuesAt (request.resume->bytes) && answer.range->total)
                answer.expectedLength = answer.range->total;
            return answer;
        }

        /** Asked while paused: takes the owner's answer once it is there. */
        void resumeWhenDecided()
        {
            std::optional<Destination> answer;
            {
                std::scoped_lock lock (shared->mutex);
                // Taking the answer also empties the slot, so it is acted on once.
                answer = std::exchange (shared->destinationAnswer, std::nullopt);
            }
            if (! answer)
                return;
            waitingForDestination = false;
            if (! *answer || ! openPartial (**answer))
            {
                refused = true;
                // True when a path was given but could not be opened, false when the delegate gave
                // none. download() turns the first into a failure and the second into a silent
                // stop.
                writeFailed = answer->has_value();
                return;
            }
            // The delegate's thinking time must not count as silence. The file and the flag are in
            // place before the pause ends, because libcurl may deliver the held bytes from within
            // easyPause().
            lastActivity = Clock::now();
            curlLibrary().easyPause (easyHandle, CURLPAUSE_CONT);
        }

        /** Posts a question and waits for its answer, or for the cancel. */
        template <typename Answer, typename Ask>
        std::optional<Answer> ask (std::optional<Answer> Shared::*slot, Ask question)
        {
            // Used between transfers, when the worker has nothing else to do and can block; during
            // a transfer, receive() posts its question and drive() collects the answer instead.
            post (std::move (question), slot);
            for (;;)
            {
                {
                    std::scoped_lock lock (shared->mutex);
                    // Tested before the slot, so a cancel wins over an answer that came at the
                    // same time.
                    if (shared->cancelled)
                        return std::nullopt;
                    if (auto answer = std::exchange ((*shared).*slot, std::nullopt))
                        return answer;
                }
                // Waits without the mutex, which the answer needs to reach its slot. A wake-up
                // sent just before the wait is not lost: it makes the poll return at once.
                curlLibrary().multiPoll (shared->multi, nullptr, 0, static_cast<int> (pollInterval.count()), nullptr);
            }
        }

        /** Hands a question to the delegate on the message thread; its answer lands in the slot. */
        template <typename Question, typename Answer>
        void post (Question question, std::optional<Answer> Shared::*slot)
        {
            // The answer function holds Shared itself, not this object, so a delegate may keep it
            // and call it after the download is gone; the answer then lands in a slot nobody
            // reads.
            tell (
                [question = std::move (question), state = shared, slot]() mutable
                {
                    question (
                        [state, slot] (Answer answer)
                        {
                            std::scoped_lock lock (state->mutex);
                            (*state).*slot = std::move (answer);
                            if (state->multi != nullptr)
                                curlLibrary().multiWakeup (state->multi);
                        });
                });
        }

        void tell (std::function<void()> call) { guard.post (std::move (call)); }

        // Without a validator nothing could show that the kept bytes belong to the server's
        // present file, so the whole file is requested.
        bool asksForTheRest() const { return request.resume && request.resume->bytes > 0 && ! request.resume->validator.empty(); }

        /**
            Where the body goes: a new hidden file, or the kept one, continued after a 206 that
            starts where it ends, written afresh after a whole file. Any other part of the file
            is never written into it.
        */
        bool openPartial (const std::filesystem::path& destination)
        {
            auto answer = response();
            fileValidator = answer.validator;
            totalLength = answer.expectedLength;
            // The kept file is reopened even when the whole file is coming, so that it can be
            // written afresh rather than replaced.
            if (request.resume)
                file = PartialFile::reopen (request.resume->file, destination);
            if (asksForTheRest() && answer.status == 206)
            {
                // All three must agree: the file could be reopened, the server's part starts at
                // the kept size, and the file still has that size. With 1000 bytes kept, a part
                // starting at 900 or a file now 800 long would leave a damaged result.
                if (! file || ! answer.continuesAt (request.resume->bytes) || file->size() != request.resume->bytes)
                {
                    writeFailure = file ? otherPart : cannotWrite;
                    return false;
                }
                // Progress counts from the start of the file, not from the start of this transfer.
                written = request.resume->bytes;
                // The continued file is still the version of the first attempt, so its validator
                // is what a further continuation must send.
                fileValidator = request.resume->validator;
                return true;
            }
            if (answer.status == 206)
            {
                // A part nobody asked for is not a file to save.
                writeFailure = otherPart;
                return false;
            }
            // A kept file that cannot be started over is given up for a new one beside the
            // destination.
            if (file && ! file->restart())
                file.reset();
            if (! file)
                file = PartialFile::besides (destination);
            return file.has_value();
        }

        /** The body is complete: the file takes its name, unless one appeared there meanwhile. */
        std::optional<Failure> finish()
        {
            if (! file->commit())
                return Failure{"The file could not be saved."};
            // Forced past the interval, so the delegate gets the final count, posted ahead of
            // finished().
            reportProgress (true);
            return std::nullopt;
        }

        void reportProgress (bool last)
        {
            auto now = Clock::now();
            // Reports that come too soon are dropped, not queued; the next one carries the total
            // anyway.
            if (! last && now - lastReport < progressInterval)
                return;
            lastReport = now;
            auto expected = totalLength;
            // The counts are copied into the call, because the worker goes on changing its own
            // while the message thread runs it.
            tell ([this, completed = written, expected] { delegate.progressed (completed, expected); });
        }

        DownloadRequest request;
        DownloadDelegate& delegate;
        std::shared_ptr<Shared> shared = std::make_shared<Shared>();
        LifetimeGuard guard; // nothing reaches the delegate once this object is gone or cancelled

        // Worker thread only.
        CURL* easyHandle = nullptr;
        Url currentUrl = request.url;
        Hop current;
        Clock::time_point lastActivity, lastReport;
        // These flags carry what happened inside libcurl's callbacks and drive() out to perform(),
        // download() and run(), which choose the ending by them.
        bool waitingForDestination = false, refused = false, writeFailed = false, brokenOff = false;
        const char* writeFailure = cannotWrite;
        // Has no value until the destination is decided. That is how receive() knows to pause and
        // download() knows that no body was streamed.
        std::optional<PartialFile> file;
        std::optional<std::int64_t> totalLength;
        std::string fileValidator;
        std::int64_t written = 0;

        std::thread worker; // last: starts once everything above exists
    };
} // namespace

std::optional<ContentRange> parseContentRange (std::string_view value)
{
    // bytes first-last/total, where total may be "*"
    if (! value.starts_with ("bytes "))
        return std::nullopt;
    value.remove_prefix (6);
    // Takes the digits up to the given character and removes both from the value; without that
    // character it takes all the rest. At most 18 digits are allowed, which always fit in 64 bits,
    // so stoll() cannot overflow.
    auto number = [&value] (char until) -> std::optional<std::int64_t>
    {
        auto end = value.find (until);
        auto digits = value.substr (0, end);
        if (digits.empty() || digits.size() > 18 || digits.find_first_not_of ("0123456789") != std::string_view::npos)
            return std::nullopt;
        value.remove_prefix (end == std::string_view::npos ? value.size() : end + 1);
        return std::stoll (std::string (digits));
    };
    auto first = number ('-');
    auto last = first ? number ('/') : std::nullopt;
    // "bytes 1000-4999/5000" passes with "5000" left over. "bytes 0-99" has no slash, so nothing
    // is left and it is refused, as is a range whose end lies before its start.
    if (! last || *last < *first || value.empty())
        return std::nullopt;
    ContentRange range{*first, *last, std::nullopt};
    if (value != "*")
    {
        auto total = number ('\0');
        // The last position is inclusive, so a total must exceed it: "0-99/100" is valid and
        // "0-99/99" is not.
        if (! total || *total <= *last)
            return std::nullopt;
        range.total = total;
    }
    return range;
}

bool DownloadResponse::continuesAt (std::int64_t offset) const
{
    // At offset 1000, "1000-4999/5000" continues the file, as 4999 + 1 is 5000, while
    // "1000-1999/5000" stops short and does not. With an unknown total the start alone decides.
    if (status != 206 || ! range || range->first != offset)
        return false;
    // The rest of the file: to its last byte, when the size is told.
    return ! range->total || range->last + 1 == *range->total;
}

std::string suggestedFilename (const std::string& contentDisposition, const std::optional<Url>& url)
{
    auto parameter = [&] (std::string_view name) -> std::optional<std::string>
    {
        // Lower-casing keeps every position, so the match is found in this copy and the value is
        // cut from the original with its case intact.
        auto lower = asciiLowercase (contentDisposition);
        for (size_t at = lower.find (name); at != std::string::npos; at = lower.find (name, at + 1))
        {
            // The name must stand alone: it follows a semicolon, a space or the start, and an
            // equals sign comes right after it. So a search for "filename" passes over
            // "filename*=" and goes on to the next match.
            auto before = at == 0 ? ';' : lower[at - 1];
            auto after = at + name.size();
            if ((before != ';' && before != ' ') || after >= lower.size() || lower[after] != '=')
                continue;
            auto value = contentDisposition.substr (after + 1);
            value = value.substr (0, value.find (';'));
            while (! value.empty() && value.back() == ' ')
                value.pop_back();
            // The length test keeps a lone quotation mark from being taken for both ends of a
            // pair.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr (1, value.size() - 2);
            return value;
        }
        return std::nullopt;
    };

    // "UTF-8''a%20b.txt" gives "a b.txt": the part after the second quote is decoded and the
    // charset is not looked at. With fewer than two quotes, or when decoding fails or gives
    // nothing, the plain parameter is tried next.
    if (auto extended = parameter ("filename*"))
    {
        // RFC 5987: charset'language'percent-encoded
        if (auto quote = extended->find ('\'', extended->find ('\'') + 1); quote != std::string::npos)
            if (auto decoded = percentDecode (extended->substr (quote + 1)); decoded && ! decoded->empty())
                return *decoded;
    }
    if (auto plain = parameter ("filename"); plain && ! plain->empty())
        return *plain;
    if (url)
    {
        // The last segment of the path: "/files/a.zip" gives "a.zip", and a path ending in a slash
        // gives an empty name. Without any slash, npos + 1 wraps to 0 and the whole path is taken.
        auto path = url->path();
        return path.substr (path.find_last_of ('/') + 1);
    }
    return {};
}

std::unique_ptr<FileDownload> startFileDownload (DownloadRequest request, DownloadDelegate& delegate)
{
    // The download starts at once. The delegate is held by reference, so it must live until the
    // returned object is cancelled or destroyed; destroying that object cancels the download and
    // waits for its worker.
    assertMessageThread();
    return std::make_unique<CurlFileDownload> (std::move (request), delegate);
}
} // namespace tsh
