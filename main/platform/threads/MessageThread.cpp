/*
 * Queues functions on JUCE's message loop and asserts which thread is calling.
 */
#include "MessageThread.h"

#include <juce_events/juce_events.h>

#include <cassert>

namespace tsh
{
void postToMessageThread (std::function<void()> function)
{
    juce::MessageManager::callAsync (std::move (function));
}

void assertMessageThread()
{
    // Looked up without creating one, so the check has no side effect; NDEBUG leaves the variable
    // unused.
    [[maybe_unused]] auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    assert ((manager == nullptr || manager->isThisTheMessageThread()) && "message thread only");
}
} // namespace tsh
