#pragma once

#include "MessageThread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tsh
{
/**
    Blocking work (system tools, unpacking) on worker threads of its own. Each job returns what
    to do with its result on the message thread; that runs only while the owner still exists.
    Destroying the owner waits for the jobs that are still running.
*/
class BackgroundWork
{
public:
    using Job = std::function<std::function<void()>()>;

    BackgroundWork() = default;
    ~BackgroundWork();

    BackgroundWork (const BackgroundWork&) = delete;
    BackgroundWork& operator= (const BackgroundWork&) = delete;

    /** Runs the job on a worker, then what it returns on the message thread. The job reports its failures in what it returns; it
     * does not throw. */
    void run (Job);

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished; // the thread may be joined: bookkeeping, not a guard
    };

    LifetimeGuard guard; // first: outlives the workers, so their results can still be dropped
    std::mutex mutex;
    std::vector<Worker> workers;
};
} // namespace tsh
