/*
 * Runs JUCE's message loop by hand, one message at a time, so that posted work happens while a
 * test waits.
 */
#include "MessagePump.h"

#include <juce_events/juce_events.h>

#include <thread>

namespace juce
{
// JUCE's own Linux message dispatch, not declared in its public headers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tsh::test
{
bool pumpUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds gives true even with a
    // limit of 0.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}

void pumpFor (std::chrono::milliseconds duration)
{
    pumpUntil ([] { return false; }, duration);
}

void pumpPending()
{
    // The cap ends the loop even when each message posts another.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
} // namespace tsh::test
