#include "Parallel.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tsh
{
namespace
{
    /** The first exception any of the threads ended with, handed to the caller once all are done. */
    class FirstFailure
    {
    public:
        void run (const std::function<void()>& work)
        {
            try
            {
                work();
            }
            catch (...)
            {
                std::lock_guard lock (mutex);
                if (! failure)
                    failure = std::current_exception();
            }
        }

        void rethrow() const
        {
            if (failure)
                std::rethrow_exception (failure);
        }

    private:
        std::mutex mutex;
        std::exception_ptr failure;
    };
} // namespace

void runOnCores (size_t useful, const std::function<void()>& work)
{
    const size_t cores = std::max (1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min (useful, cores) > 0 ? std::min (useful, cores) - 1 : 0;

    FirstFailure failure;
    std::vector<std::jthread> threads; // joined when this returns, however it returns
    threads.reserve (helpers);
    for (size_t i = 0; i < helpers; ++i)
    {
        try
        {
            threads.emplace_back ([&] { failure.run (work); });
        }
        catch (const std::system_error&)
        {
            break; // no thread to be had: the others, and this one, do the rest
        }
    }
    failure.run (work);
    threads.clear();
    failure.rethrow();
}
} // namespace tsh
