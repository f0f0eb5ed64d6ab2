#pragma once

#include <cstddef>
#include <functional>

namespace tsh
{
/**
    Runs the same work on the calling thread and on helper threads, one per further core but no
    more threads in all than `useful`, and returns when every one of them has finished. The work
    shares itself out, through an atomic counter for example. When no helper thread can be had,
    the calling thread does it all. If the work throws on any thread, the first exception is
    thrown here once every thread has finished.
*/
void runOnCores (size_t useful, const std::function<void()>& work);
} // namespace tsh
