/*
 * Checks that runOnCores lets its workers share out items through a counter, and that an exception
 * thrown in a worker reaches the caller.
 */
#include "platform/threads/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

namespace tsh
{
namespace
{
    TEST (Parallel, EveryItemOnceAndTheFirstFailureHandedBack)
    {
        std::atomic<size_t> next{0};
        std::vector<std::atomic<int>> visits (10'000);
        runOnCores (visits.size(),
                    [&]
                    {
                        // fetch_add hands each index to one worker only. Workers run past the end,
                        // to 10,000 and beyond, so the bound is tested before visits is touched.
                        for (size_t i; (i = next.fetch_add (1)) < visits.size();)
                            ++visits[i];
                    });
        EXPECT_TRUE (std::all_of (visits.begin(), visits.end(), [] (const auto& v) { return v == 1; }));

        std::atomic<int> finished{0};
        EXPECT_THROW (runOnCores (8,
                                  [&]
                                  {
                                      ++finished;
                                      throw std::runtime_error ("no");
                                  }),
                      std::runtime_error);
        // How many workers ran before the failure is left open.
        EXPECT_GE (finished.load(), 1);
    }
} // namespace
} // namespace tsh
