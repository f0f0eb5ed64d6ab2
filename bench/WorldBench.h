#pragma once

// What the benchmarks that run the program inside the demo world share: starting themselves in
// the world (and under Xvfb when there is no display), and running the message loop until
// something holds. TSH_SOURCE_DIR and TSH_BINARY_DIR name the source and build trees.

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace juce
{
// JUCE's own Linux message dispatch, not declared in its public headers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tsh::bench
{
/** Runs the message loop until the condition holds or the time is up; calls the watcher on every turn. */
inline bool pumpUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit,
                       const std::function<void()>& watch = {})
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (watch)
            watch();
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

/** Starts this benchmark again, with its arguments, inside the demo world; returns only when that fails. */
inline int runInWorld (char** argv)
{
    std::vector<const char*> args;
    std::string world = std::string (TSH_SOURCE_DIR) + "/site/world";
    std::string settings = std::string (TSH_BINARY_DIR) + "/build-settings.json";
    // Under Xvfb, reachable from inside the world through its socket.
    if (std::getenv ("DISPLAY") == nullptr)
        args = {"xvfb-run", "-a", "-s", "-screen 0 1600x1200x24 -nolisten tcp"};
    else
        args = {world.c_str(), "--settings", settings.c_str()};
    for (auto** argument = argv; *argument != nullptr; ++argument)
        args.push_back (*argument);
    args.push_back (nullptr);
    execvp (args[0], const_cast<char* const*> (args.data()));
    std::perror (args[0]);
    return 125;
}
} // namespace tsh::bench
