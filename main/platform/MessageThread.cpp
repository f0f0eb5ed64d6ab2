/*
 * Queues a function on JUCE's message loop; the caller does not wait.
 */
#include "MessageThread.h"

#include <juce_events/juce_events.h>

namespace tsh
{
void postToMessageThread (std::function<void()> function)
{
    juce::MessageManager::callAsync (std::move (function));
}
} // namespace tsh
