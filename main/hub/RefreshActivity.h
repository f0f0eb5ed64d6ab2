#pragma once

#include "platform/threads/Published.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>

namespace tsh
{
/**
    Whether a refresh the user asked for still has requests in flight: the catalogue request, and
    the account library's page when the refresh loads it. The library screen shows a busy
    indicator beside "Refresh" meanwhile. Message thread only.
*/
class RefreshActivity : private juce::Timer
{
public:
    /**
        The catalogue's request reports its end only by no longer being in flight, so that is
        looked at a few times a second while busy. An account answer that never comes (a load
        cancelled by another) stops counting after the limit.
    */
    RefreshActivity (std::function<bool()> catalogueInFlight, std::chrono::milliseconds accountLimit);

    Published<bool> busy{false};

    /** A refresh started; loadsAccount: it also loads the account library's page. */
    void begin (bool loadsAccount);

    /** The account library answered: a session was read, or the session reported a failure. */
    void accountAnswered();

private:
    void timerCallback() override;
    void settle();

    std::function<bool()> catalogueInFlight;
    std::chrono::milliseconds accountLimit;
    bool accountPending = false;
    std::chrono::steady_clock::time_point accountDeadline;
};
} // namespace tsh
