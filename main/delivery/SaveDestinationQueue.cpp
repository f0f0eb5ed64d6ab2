/*
 * Runs save requests one at a time in arrival order, with one flag holding back the rest until the
 * current owner reports its panel done.
 */
#include "SaveDestinationQueue.h"

namespace tsh
{
void SaveDestinationQueue::requestDestination (Request request)
{
    saveRequests.push_back (std::move (request));
    pump();
}

void SaveDestinationQueue::destinationChosen()
{
    choosing = false;
    lifetime.post ([this] { pump(); });
}

void SaveDestinationQueue::pump()
{
    if (choosing || saveRequests.empty())
        return;

    // Set before the request runs, so a request queued from inside it waits.
    choosing = true;
    auto next = std::move (saveRequests.front());
    saveRequests.pop_front();
    next();
}
} // namespace tsh
