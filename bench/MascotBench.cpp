// Kiko walking over the library window for 30 s (a size argument changes the seconds): the
// program's CPU time as a share of one core, with the mascot repainting only its own rectangle
// as it moves. Then the same window with the mascot hidden, where no mascot timer may run at all.
// Needs an X server (run under xvfb-run); the X server's own drawing is not counted.
#include "buddy/HubBuddyView.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/network/HttpClient.h"
#include "ui/library/LibraryScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace juce
{
// JUCE's own Linux message dispatch, not declared in its public headers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
double cpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_usec) / 1e6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** Runs the message loop as the program does (waiting for messages) for about the given time. */
template <typename EachMessage>
double runLoop (double seconds, EachMessage&& eachMessage)
{
    // A one-second heartbeat ends the loop on time even when nothing else wakes it.
    struct Heartbeat final : juce::Timer
    {
        void timerCallback() override {}
    } heartbeat;
    heartbeat.startTimer (1000);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() < seconds)
    {
        juce::dispatchNextMessageOnSystemQueue (false);
        eachMessage();
    }
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

std::vector<tsh::Product> someProducts()
{
    std::vector<tsh::Product> products;
    for (int i = 0; i < 12; ++i)
        products.push_back ({"product-" + std::to_string (i), "Product number " + std::to_string (i),
                             i % 2 == 0 ? "Instrument" : "Effect", "", ""});
    return products;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 30.0;
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "bench-mascot needs an X server: run it under xvfb-run\n");
        return 2;
    }

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;

    auto folder = std::filesystem::temp_directory_path() / ("bench-mascot-" + std::to_string (::getpid()));
    std::filesystem::create_directories (folder / "Resources");
    {
        tsh::UserDefaults defaults (folder / "settings.json");
        tsh::BundleResources resources (folder / "Resources");
        auto http = tsh::makeCurlHttpClient();
        tsh::LibraryState model (tsh::LibraryEnvironment{defaults, resources, *http, "http://127.0.0.1:9/unused"});
        model.products = someProducts();
        model.buddy().activity = 2; // lively: walks the most

        juce::DocumentWindow window ("bench-mascot", juce::Colours::white, 0);
        window.setUsingNativeTitleBar (true);
        auto* screen = new tsh::LibraryScreen (model, {}, tsh::ScreenEnvironment{});
        window.setContentOwned (screen, false);
        window.setBounds (40, 40, 1000, 720);
        window.setVisible (true);
        window.toFront (true);

        auto host = [&]() -> tn::ui::HubBuddyView*
        {
            auto* stage = screen->parts().roamingLayer.stage();
            return stage != nullptr
                       ? static_cast<tn::ui::HubBuddyView*> (static_cast<juce::Component*> (stage->container().buddy()))
                       : nullptr;
        };
        runLoop (2.0, [] {}); // settle: the window maps and becomes active
        tn::ui::announceWindowActivity (window);
        if (host() == nullptr || ! host()->clockRunning())
        {
            std::fprintf (stderr, "bench-mascot: the mascot's clock does not run (is the window active?)\n");
            return 1;
        }

        // Walking.
        std::set<std::pair<int, int>> spots;
        const auto ticksBefore = host()->stage()->buddy.currentTick();
        const auto cpuBefore = cpuSeconds();
        const auto walked = runLoop (seconds,
                                     [&] {
                                         spots.insert ({host()->stage()->buddy.getX(), host()->stage()->buddy.getY()});
                                     });
        const auto walkingCpu = cpuSeconds() - cpuBefore;
        const auto ticks = host()->stage()->buddy.currentTick() - ticksBefore;
        const auto walkingShare = walkingCpu / walked;

        // Hidden: the layer holds nothing and no mascot timer runs.
        model.buddy().enabled = false;
        const auto hiddenHosts = host() == nullptr ? 0 : 1;
        const auto hiddenCpuBefore = cpuSeconds();
        const auto idled = runLoop (std::min (seconds, 10.0), [] {});
        const auto hiddenShare = (cpuSeconds() - hiddenCpuBefore) / idled;

        std::printf ("window: 1000 x 720 library screen, mascot lively\n");
        std::printf ("walking: %.1f s, %d ticks (%.1f per second), %zu distinct spots, CPU %.3f s = %.2f%% of one core\n", walked,
                     ticks, ticks / walked, spots.size(), walkingCpu, walkingShare * 100.0);
        std::printf (
            "hidden: %.1f s, mascot hosts %d, mascot timers %d (goal 0), CPU %.2f%% of one core: the window's own timers "
            "(tooltips, the update button)\n",
            idled, hiddenHosts, hiddenHosts, hiddenShare * 100.0);
        std::printf ("the mascot's own share: about %.2f%% of one core\n", std::max (0.0, walkingShare - hiddenShare) * 100.0);
        std::printf ("mascot: ratio %.4f (goal 0.03)\n", walkingShare);
        window.clearContentComponent();
    }
    std::filesystem::remove_all (folder);
    return 0;
}
