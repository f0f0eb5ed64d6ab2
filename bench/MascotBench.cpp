// Kiko walking over the library window for 30 s (a size argument changes the seconds): the
// program's CPU time as a share of one core, with the mascot repainting only its own rectangle
// as it moves. Then the same window with the mascot hidden, where no mascot timer may run at all:
// idle, nothing moving, the pointer resting nowhere, then with the update button's pulse showing.
// For the idle spells it counts the wake-ups (voluntary context switches of each thread, from
// /proc/self/task/*/status) beside the CPU share; the loop itself is woken only once, at the end.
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
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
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

/** Runs the message loop as the program does for the given time, with nothing of its own waking it but one message at the end. */
double idleLoop (double seconds)
{
    bool over = false;
    std::thread alarm (
        [seconds, &over]
        {
            std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
            juce::MessageManager::callAsync ([&over] { over = true; });
        });
    const auto start = std::chrono::steady_clock::now();
    while (! over)
        juce::dispatchNextMessageOnSystemQueue (false);
    alarm.join();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** Each thread of this process, "id name", with how often it has gone to sleep so far. */
std::map<std::string, long> sleepsPerThread()
{
    std::map<std::string, long> sleeps;
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::string name;
        std::getline (std::ifstream (task.path() / "comm"), name);
        std::ifstream status (task.path() / "status");
        for (std::string line; std::getline (status, line);)
            if (line.starts_with ("voluntary_ctxt_switches:"))
                sleeps[task.path().filename().string() + " " + name] = std::stol (line.substr (line.find (':') + 1));
    }
    return sleeps;
}

struct Idle
{
    double seconds = 0, cpuShare = 0, wakeUps = 0;
    std::map<std::string, double> perThread; // wake-ups per second of each thread that woke
};

/** An idle spell: the CPU share and the wake-ups per second, the alarm that ends it left out. */
Idle measureIdle (double seconds)
{
    const auto before = sleepsPerThread();
    const auto cpuBefore = cpuSeconds();
    Idle idle;
    idle.seconds = idleLoop (seconds);
    idle.cpuShare = (cpuSeconds() - cpuBefore) / idle.seconds;
    for (const auto& [thread, count] : sleepsPerThread())
    {
        auto earlier = before.find (thread);
        auto woke = static_cast<double> (count - (earlier != before.end() ? earlier->second : 0));
        if (thread.ends_with (" bench-mascot") && thread.starts_with (std::to_string (::getpid()) + " "))
            woke = std::max (0.0, woke - 1.0); // the one message that ends the spell
        if (woke > 0)
            idle.perThread[thread] = woke / idle.seconds;
        idle.wakeUps += woke / idle.seconds;
    }
    return idle;
}

void reportIdle (const char* what, const Idle& idle)
{
    std::printf ("%s: %.1f s, CPU %.3f%% of one core, %.2f wake-ups per second\n", what, idle.seconds, idle.cpuShare * 100.0,
                 idle.wakeUps);
    for (const auto& [thread, rate] : idle.perThread)
        std::printf ("  thread %s: %.2f wake-ups per second\n", thread.c_str(), rate);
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

    // The reference: a bare JUCE window of the same size, idle in the same way, before anything of
    // the program's exists. JUCE's Linux window wakes at the display's rate whatever it shows.
    Idle bare;
    {
        juce::DocumentWindow window ("bench-mascot reference", juce::Colours::white, 0);
        window.setUsingNativeTitleBar (true);
        window.setContentOwned (new juce::Component, false);
        window.setBounds (40, 40, 1000, 720);
        window.setVisible (true);
        window.toFront (true);
        runLoop (2.0, [] {});
        bare = measureIdle (std::min (seconds, 10.0));
    }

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
        runLoop (1.0, [] {}); // the mascot's last frames go
        const auto idle = measureIdle (std::min (seconds, 10.0));
        const auto hiddenShare = idle.cpuShare;
        const auto idled = idle.seconds;

        // The update button's pulse showing: it alone may wake, when its look changes.
        model.hubRelease = tsh::HubRelease{"9.9.9", *tsh::Url::parse ("https://downloads.tindlesounds.example/hub.pkg")};
        const auto pulsing = measureIdle (std::min (seconds, 10.0));

        std::printf ("window: 1000 x 720 library screen, mascot lively\n");
        std::printf ("walking: %.1f s, %d ticks (%.1f per second), %zu distinct spots, CPU %.3f s = %.2f%% of one core\n", walked,
                     ticks, ticks / walked, spots.size(), walkingCpu, walkingShare * 100.0);
        std::printf (
            "hidden: %.1f s, mascot hosts %d, mascot timers %d (goal 0), CPU %.2f%% of one core: the window's own timers "
            "(tooltips, the update button)\n",
            idled, hiddenHosts, hiddenHosts, hiddenShare * 100.0);
        std::printf ("the mascot's own share: about %.2f%% of one core\n", std::max (0.0, walkingShare - hiddenShare) * 100.0);
        reportIdle ("reference: a bare JUCE window, idle", bare);
        reportIdle ("idle, Kiko hidden, nothing moving (goal: no wake-up)", idle);
        reportIdle ("idle with the update button's pulse showing (goal 0.3% of one core)", pulsing);
        std::printf ("idle: ratio %.2f against the bare window (CPU), %.2f (wake-ups)\n", idle.cpuShare / bare.cpuShare,
                     idle.wakeUps / bare.wakeUps);
        std::printf ("mascot: ratio %.4f (goal 0.03)\n", walkingShare);
        window.clearContentComponent();
    }
    std::filesystem::remove_all (folder);
    return 0;
}
