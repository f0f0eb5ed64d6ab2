#pragma once

#include <chrono>
#include <functional>

namespace tsh::test
{
/** Runs the message loop until the condition holds or the time is up; returns the condition. */
bool pumpUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds (10));

/** Runs the message loop for a while, dispatching everything that arrives. */
void pumpFor (std::chrono::milliseconds duration);

/** Dispatches what is pending now, and what that posts, without waiting for more. */
void pumpPending();
} // namespace tsh::test
