// Cold start: from exec to the main window on the screen and wholly painted, watched from outside
// through the X server (PaintWatch), so the program does nothing for the measurement. Each start
// has fresh settings, web data and cache folders (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME),
// as on a first launch, signed out (no web helper starts). Then the same with a remembered session
// in the settings, where the launch starts the web helper and asks for the account library (no
// site answers here: only the start is measured). Median of 10 starts each.
// Cold as a process, not as a disk: the files stay in the page cache, since dropping it would
// slow everyone else on a shared machine.
// Reference measured in the same run, the starts interleaved: startup-reference, the least a JUCE
// window program built in this tree takes to show a window of the same size. Goals: first paint
// within 300 ms; within 1.3 times the reference signed out, 1.6 times with a remembered session.
//
// It always runs on a screen of its own (Xvfb, no window manager), so that nothing else draws or
// places windows; it starts itself under xvfb-run for that.
#include "BenchTiming.h"
#include "FreshStart.h"
#include "PaintWatch.h"
#include "ProcessTree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using tsh::bench::PaintWatch;
using Clock = PaintWatch::Clock;

constexpr int starts = 10;
constexpr auto startLimit = std::chrono::seconds (20);
constexpr const char* screenMarker = "TINDLE_BENCH_OWN_SCREEN";

int runOnOwnScreen (char** argv)
{
    ::setenv (screenMarker, "1", 1);
    std::vector<const char*> args{"xvfb-run", "-a", "-s", "-screen 0 1600x1200x24 -nolisten tcp"};
    for (auto** argument = argv; *argument != nullptr; ++argument)
        args.push_back (*argument);
    args.push_back (nullptr);
    execvp (args[0], const_cast<char* const*> (args.data()));
    std::perror (args[0]);
    return 125;
}

struct Start
{
    double mappedMs = 0, paintedMs = 0;
};

/** Starts the program with fresh folders, waits for its window to be painted, and ends it with all it started. */
std::optional<Start> startOnce (const fs::path& program, PaintWatch& watch, const fs::path& home, bool remembered = false)
{
    if (remembered)
    {
        // The settings a signed-in run leaves: the launch restores the account library.
        fs::create_directories (home / "config" / "tindle-sounds-hub");
        std::ofstream (home / "config" / "tindle-sounds-hub" / "settings.json") << "{\"TindleHubRememberedSession\": true}\n";
    }
    const auto started = Clock::now();
    const auto pid = tsh::bench::startFresh (program, home);
    if (! pid)
        return std::nullopt;
    const auto times = watch.waitForWindowOf (*pid, started + startLimit);
    tsh::bench::endProcessTree (*pid);
    fs::remove_all (home);
    if (! times.painted)
        return std::nullopt;

    auto since = [&] (Clock::time_point at) { return std::chrono::duration<double, std::milli> (at - started).count(); };
    return Start{since (*times.mapped), since (*times.painted)};
}

struct Series
{
    std::vector<double> mapped, painted;
    int failed = 0;

    void add (const std::optional<Start>& start)
    {
        if (! start)
            return (void)++failed;
        mapped.push_back (start->mappedMs);
        painted.push_back (start->paintedMs);
    }
};

void report (const char* what, const Series& series)
{
    auto [lowest, highest] = std::minmax_element (series.painted.begin(), series.painted.end());
    std::printf ("%s: window mapped %.0f ms, wholly painted %.0f ms (median; painted %.0f to %.0f ms)%s\n", what,
                 tsh::bench::median (series.mapped), tsh::bench::median (series.painted), *lowest, *highest,
                 series.failed > 0 ? (" (" + std::to_string (series.failed) + " starts without a painted window)").c_str() : "");
}

std::string loadAverage()
{
    std::ifstream file ("/proc/loadavg");
    std::string one;
    file >> one;
    return one;
}
} // namespace

int main (int, char** argv)
{
    if (std::getenv (screenMarker) == nullptr)
        return runOnOwnScreen (argv);

    // What the program leaves behind when it ends (its helper, WebKit's processes) comes back here to be reaped.
    ::prctl (PR_SET_CHILD_SUBREAPER, 1);

    const auto folder = fs::canonical ("/proc/self/exe").parent_path();
    const auto program = folder / "tindle-sounds-hub";
    const auto reference = folder / "startup-reference";
    const auto scratch = fs::temp_directory_path() / ("bench-startup-" + std::to_string (::getpid()));

    PaintWatch watch;
    if (watch.problem() != nullptr)
    {
        std::printf ("cannot watch the screen: %s\n", watch.problem());
        return 1;
    }

    std::printf ("load average at start: %s (2 cores shared: figures grow with it)\n", loadAverage().c_str());
    Series programStarts, rememberedStarts, referenceStarts;
    for (int i = 0; i < starts; ++i)
    {
        // Rotating which goes first, so that all three see the same machine.
        const auto suffix = std::to_string (i);
        std::function<void()> runs[] = {
            [&] { referenceStarts.add (startOnce (reference, watch, scratch / ("reference-" + suffix))); },
            [&] { programStarts.add (startOnce (program, watch, scratch / ("program-" + suffix))); },
            [&] { rememberedStarts.add (startOnce (program, watch, scratch / ("remembered-" + suffix), true)); }};
        for (int k = 0; k < 3; ++k)
            runs[(i + k) % 3]();
    }
    fs::remove_all (scratch);

    if (programStarts.painted.empty() || rememberedStarts.painted.empty() || referenceStarts.painted.empty())
    {
        std::printf ("no painted window: program %d of %d, remembered %d of %d, reference %d of %d\n",
                     static_cast<int> (programStarts.painted.size()), starts, static_cast<int> (rememberedStarts.painted.size()),
                     starts, static_cast<int> (referenceStarts.painted.size()), starts);
        return 1;
    }
    std::printf ("%d starts each, interleaved, each with fresh settings, web data and cache folders\n", starts);
    report ("reference (minimal JUCE window)", referenceStarts);
    report ("program, signed out", programStarts);
    report ("program, remembered session", rememberedStarts);
    const auto referenceMs = tsh::bench::median (referenceStarts.painted);
    const auto programMs = tsh::bench::median (programStarts.painted);
    const auto rememberedMs = tsh::bench::median (rememberedStarts.painted);
    std::printf ("exec to first paint: %.0f ms signed out, %.0f ms remembered (goal 300 ms)\n", programMs, rememberedMs);
    std::printf ("startup, remembered session: ratio %.2f (goal 1.6)\n", rememberedMs / referenceMs);
    std::printf ("startup: ratio %.2f (goal 1.3)\n", programMs / referenceMs);
    return 0;
}
