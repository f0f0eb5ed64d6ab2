#pragma once

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <vector>

namespace tsh::bench
{
/** How long one run of the work took, in milliseconds. */
template <typename Work>
double milliseconds (Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** The middle value of a set of timings. */
inline double median (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

/** The median of `runs` timings of the work, in milliseconds; work that takes an int is given the run's index. */
template <typename Work>
double medianMilliseconds (int runs, Work&& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        if constexpr (std::is_invocable_v<Work, int>)
            times.push_back (milliseconds ([&] { work (i); }));
        else
            times.push_back (milliseconds (work));
    }
    return median (std::move (times));
}
} // namespace tsh::bench
