/*
 * Each job gets its own thread, which posts the job's result through the guard, then marks itself
 * finished; threads are joined by a later run or the destructor.
 */
#include "BackgroundWork.h"

namespace tsh
{
BackgroundWork::~BackgroundWork()
{
    std::vector<Worker> running;
    {
        std::scoped_lock lock (mutex);
        running.swap (workers);
    }
    for (auto& worker : running)
        worker.thread.join();
}

void BackgroundWork::run (Job job)
{
    std::scoped_lock lock (mutex);
    std::erase_if (workers,
                   [] (Worker& worker)
                   {
                       if (! *worker.finished)
                           return false;
                       // Erasing a thread that is still joinable would terminate the program; the
                       // flag is the worker's last step, so this wait is short.
                       worker.thread.join();
                       return true;
                   });
    auto finished = std::make_shared<std::atomic<bool>> (false);
    std::thread thread (
        [this, job = std::move (job), finished]
        {
            guard.post (job());
            *finished = true;
        });
    workers.push_back ({std::move (thread), std::move (finished)});
}
} // namespace tsh
