#pragma once

#include "platform/threads/MessageThread.h"

#include <deque>
#include <functional>

namespace tsh
{
/**
    Several downloads may need a save panel at once; only one panel is shown at a time and the
    others wait in arrival order. Each request's owner calls destinationChosen() on every path of
    its panel (chosen, cancelled, failed); the next request then runs on a later turn of the
    message loop, never nested in that call.
*/
class SaveDestinationQueue
{
public:
    using Request = std::function<void()>;

    void requestDestination (Request);
    void destinationChosen();

    bool choosingDestination() const { return choosing; }
    size_t waiting() const { return saveRequests.size(); }

private:
    void pump();

    std::deque<Request> saveRequests;
    bool choosing = false;
    LifetimeGuard lifetime;
};
} // namespace tsh
