// Signing in through the sheet, in the demo world, with the real helper and WebKitGTK:
//   - from "Sign in" pressed to the sign-in form shown (goal: 1.2 s), from a signed-out launch:
//     the program starts its web helper only then, so the engine's start is included;
//   - from submit to "Account verified.";
//   - memory (PSS) of the program, the helper and WebKit's processes after the sign-in.
// Reference measured in the same run: a plain libcurl fetch of the same sign-in page (median of
// five), the least any web view could take for it. The ratio is the form time over that fetch;
// the goal is 1.2 s over the same fetch, so ratio <= goal means the 1.2 s goal is met.
//
// Without arguments it starts itself inside the demo world (site/world, as root) and, when
// there is no display, under Xvfb.
#include "site/WebSessionRules.h"

#include "LaunchedHub.h"
#include "ProcessMemory.h"
#include "WorldBench.h"

#include <curl/curl.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace
{
using tsh::bench::pumpUntil;
using tsh::bench::runInWorld;
using Clock = std::chrono::steady_clock;

size_t discard (char*, size_t size, size_t count, void*)
{
    return size * count;
}

double curlFetchMilliseconds (const std::string& url)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
    {
        std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), &curl_easy_cleanup);
        curl_easy_setopt (curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt (curl.get(), CURLOPT_WRITEFUNCTION, discard);
        auto start = Clock::now();
        curl_easy_perform (curl.get());
        times.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main (int, char** argv)
{
    if (std::getenv ("TINDLE_WORLD_CONTROL") == nullptr)
        return runInWorld (argv);

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI gui;

    const double referenceMs = curlFetchMilliseconds (tsh::signInAddress().text());
    tsh::bench::SignInTimes times;
    long memoryKiB = 0;
    {
        tsh::bench::LaunchedHub hub ("bench-signin");
        // Signed out: no helper runs yet. The user looks at the library for a moment before pressing "Sign in".
        pumpUntil ([] { return false; }, std::chrono::seconds (3));
        times = tsh::bench::signInThroughSheet (*hub, "demo", "tindle-demo");
        if (times.verifiedMs)
        {
            pumpUntil ([] { return false; }, std::chrono::seconds (2)); // the shop downloads settle
            memoryKiB = tsh::bench::treePssKiB (::getpid());
        }
    }

    if (! times.verifiedMs)
    {
        std::printf ("sign-in did not complete\n");
        return 1;
    }
    const double goalMs = 1200.0;
    std::printf ("plain curl fetch of the sign-in page (reference): %.1f ms\n", referenceMs);
    std::printf ("Sign in pressed to form shown: %.1f ms (goal %.0f ms)\n", *times.formMs, goalMs);
    std::printf ("submit to \"Account verified.\": %.1f ms\n", *times.verifiedMs);
    std::printf ("memory after sign-in (PSS, program + helper + WebKit processes): %.1f MiB\n", memoryKiB / 1024.0);
    std::printf ("signin: ratio %.2f (goal %.2f)\n", *times.formMs / referenceMs, goalMs / referenceMs);
    return 0;
}
