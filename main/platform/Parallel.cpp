#include "Parallel.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace tsh
{
void runOnCores (size_t useful, const std::function<void()>& work)
{
    const size_t cores = std::max (1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min (useful, cores) > 0 ? std::min (useful, cores) - 1 : 0;

    std::vector<std::thread> threads;
    threads.reserve (helpers);
    for (size_t i = 0; i < helpers; ++i)
    {
        try
        {
            threads.emplace_back (work);
        }
        catch (const std::system_error&)
        {
            break; // no thread to be had: the others, and this one, do the rest
        }
    }
    work();
    for (auto& thread : threads)
        thread.join();
}
} // namespace tsh
