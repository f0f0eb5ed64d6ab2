/*
 * Sends HTTP requests with libcurl, one worker thread per request, and posts the whole answer to
 * the request's completion. send() starts a worker that runs perform(), where libcurl calls back
 * into appendBody() and checkCancelled() while the transfer runs. The worker, the caller's task
 * and the client hold the same SharedState, so its flags stay valid whichever of them goes first.
 * Finished threads are joined at the next send(), the others when the client is destroyed.
 */
#include "HttpClient.h"
#include "platform/threads/MessageThread.h"

#include "CurlHandle.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace tsh
{
namespace
{
    /** What a request's worker shares with its task and the client; not a guard for the answer, the task's own is. */
    struct SharedState
    {
        std::atomic<bool> cancelled{false}; // the worker polls it to stop the transfer early
        std::atomic<bool> finished{false};  // the worker's thread may be joined
    };

    class CurlTask final : public HttpTask
    {
    public:
        explicit CurlTask (std::shared_ptr<SharedState> s)
            : state (std::move (s))
        {
        }
        ~CurlTask() override { cancel(); }

        void cancel() override
        {
            // The flag makes the worker give up its transfer; revoking the guard silences the
            // completion, even one already queued. The thread itself is joined by the client, not
            // here.
            state->cancelled = true;
            lifetime.revoke();
        }

        /** The completion, made to do nothing once this task is cancelled or gone. */
        HttpClient::Completion whileWanted (HttpClient::Completion completion) { return lifetime.wrap (std::move (completion)); }

    private:
        std::shared_ptr<SharedState> state;
        LifetimeGuard lifetime;
    };

    struct Transfer
    {
        std::string body;
        std::optional<size_t> limit;
        bool overflowed = false;
        SharedState* state = nullptr;
    };

    size_t appendBody (char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*> (user);
        auto bytes = size * count;

        // A body may fill the limit exactly: with a limit of 100 and 90 bytes held, 10 more are
        // taken and 11 are refused. Without a limit the body grows as long as the server sends.
        if (transfer.limit && transfer.body.size() + bytes > *transfer.limit)
        {
            transfer.overflowed = true;
            return 0; // ends the transfer with a write error
        }
        transfer.body.append (data, bytes);
        return bytes;
    }

    int checkCancelled (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        // Any result but 0 makes libcurl abort the transfer, so a cancelled request ends as a
        // failed one.
        return static_cast<Transfer*> (user)->state->cancelled ? 1 : 0;
    }

    std::string text (const char* value)
    {
        // libcurl leaves such a string null when it has nothing to tell, and a std::string must
        // not be built from null.
        return value != nullptr ? value : "";
    }

    HttpResponse perform (const HttpRequest& request, SharedState& state)
    {
        HttpResponse response;
        Transfer transfer{{}, request.maximumBodySize, false, &state};

        const auto& libcurl = curlLibrary();
        if (! libcurl.loaded())
        {
            response.failure = libcurl.problem;
            return response;
        }

        CurlHandle curl (request.url, request.headers);
        if (! curl)
        {
            response.failure = Failure{CurlHandle::cannotStart};
            return response;
        }
        if (request.followRedirects)
            curl.followRedirects();
        curl.set (CURLOPT_TIMEOUT_MS, static_cast<long> (request.timeout.count()));
        curl.set (CURLOPT_ACCEPT_ENCODING, "");
        curl.set (CURLOPT_WRITEFUNCTION, appendBody);
        curl.set (CURLOPT_WRITEDATA, &transfer);
        // libcurl calls the progress function only while this is 0; without it a cancel would not
        // be noticed during the transfer.
        curl.set (CURLOPT_NOPROGRESS, 0L);
        curl.set (CURLOPT_XFERINFOFUNCTION, checkCancelled);
        curl.set (CURLOPT_XFERINFODATA, &transfer);

        auto* handle = curl.get();
        auto result = libcurl.easyPerform (handle);

        long status = 0;
        char* effectiveUrl = nullptr;
        char* redirectUrl = nullptr;
        char* contentType = nullptr;
        libcurl.easyGetinfo (handle, CURLINFO_RESPONSE_CODE, &status);
        libcurl.easyGetinfo (handle, CURLINFO_EFFECTIVE_URL, &effectiveUrl);
        libcurl.easyGetinfo (handle, CURLINFO_REDIRECT_URL, &redirectUrl);
        libcurl.easyGetinfo (handle, CURLINFO_CONTENT_TYPE, &contentType);

        // These strings belong to the handle, which is cleaned up when this function returns, so
        // the response takes copies. They are filled in for a failed transfer as well.
        response.status = status;
        response.finalUrl = text (effectiveUrl);
        response.redirectLocation = text (redirectUrl);
        response.contentType = text (contentType);

        if (result == CURLE_OK)
        {
            response.body = std::move (transfer.body);
        }
        else
        {
            // The part of the body already received is dropped. libcurl sees an overflow as a mere
            // write error, so the flag set by appendBody() chooses the words.
            response.timedOut = result == CURLE_OPERATION_TIMEDOUT;
            response.failure = transfer.overflowed ? Failure{"The answer was larger than allowed."} : curl.failure (result);
        }
        return response;
    }

    class CurlHttpClient final : public HttpClient
    {
    public:
        ~CurlHttpClient() override
        {
            std::vector<Worker> remaining;
            {
                std::scoped_lock lock (mutex);
                remaining.swap (workers);
            }
            // The workers were moved out first, so the mutex is not held during the joins. A
            // std::thread destroyed while still joinable would end the program.
            for (auto& worker : remaining)
            {
                worker.state->cancelled = true;
                worker.thread.join();
            }
        }

        std::unique_ptr<HttpTask> send (HttpRequest request, Completion completion) override
        {
            auto state = std::make_shared<SharedState>();
            auto task = std::make_unique<CurlTask> (state);
            std::scoped_lock lock (mutex);
            reapFinishedWorkers();

            // The destructor joins every worker before the guard goes, so workers may use it.
            std::thread thread (
                [this, request = std::move (request), completion = task->whileWanted (std::move (completion)), state]() mutable
                {
                    auto response = perform (request, *state);
                    // Set before the answer is posted, so a join in reapFinishedWorkers() may
                    // still wait for that post, but no longer for the network.
                    state->finished = true;
                    guard.post ([response = std::move (response), completion = std::move (completion)]() mutable
                                { completion (std::move (response)); });
                });
            workers.push_back ({std::move (thread), state});
            return task;
        }

    private:
        struct Worker
        {
            std::thread thread;
            std::shared_ptr<SharedState> state;
        };

        void reapFinishedWorkers()
        {
            std::erase_if (workers,
                           [] (Worker& worker)
                           {
                               if (! worker.state->finished)
                                   return false;
                               worker.thread.join();
                               return true;
                           });
        }

        LifetimeGuard guard;
        std::mutex mutex;
        std::vector<Worker> workers;
    };
} // namespace

std::unique_ptr<HttpClient> makeCurlHttpClient()
{
    return std::make_unique<CurlHttpClient>();
}
} // namespace tsh
