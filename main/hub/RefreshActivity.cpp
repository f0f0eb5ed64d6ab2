/*
 * Keeps busy true while an account answer or the catalogue is awaited; new refreshes, answers and
 * timer ticks lead to settle, which alone clears it.
 */
#include "RefreshActivity.h"

namespace tsh
{
RefreshActivity::RefreshActivity (std::function<bool()> inFlight, std::chrono::milliseconds limit)
    : catalogueInFlight (std::move (inFlight))
    , accountLimit (limit)
{
}

void RefreshActivity::begin (bool loadsAccount)
{
    if (loadsAccount)
    {
        accountPending = true;
        accountDeadline = std::chrono::steady_clock::now() + accountLimit;
    }
    if (! busy.get())
        busy = true;
    startTimer (100);
    // Without an account wait, a catalogue request not yet in flight here ends the refresh at
    // once.
    settle();
}

void RefreshActivity::accountAnswered()
{
    if (! accountPending)
        return;
    accountPending = false;
    settle();
}

void RefreshActivity::timerCallback()
{
    // Gives up on the account only; a catalogue still in flight keeps busy true.
    if (accountPending && std::chrono::steady_clock::now() > accountDeadline)
        accountPending = false;
    settle();
}

void RefreshActivity::settle()
{
    if (! busy.get() || accountPending || catalogueInFlight())
        return;
    stopTimer();
    busy = false;
}
} // namespace tsh
