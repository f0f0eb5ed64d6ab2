// Memory of the program and of every process it started (the web helper, WebKit's network and
// web content processes), each with two figures (see ProcessMemory.h): the kernel's proportional
// set size (Pss of /proc/PID/smaps_rollup), on which the goals are set, and the group's own, which
// counts every page the group maps once as if nothing else ran. Other programs mapping the same
// libraries (on a shared machine, other WebKit processes) lower Pss by tens of MiB from one run to
// the next; the group's own figure stays put, an upper bound that tells changes apart. Four
// moments, each left to settle, in the demo world:
//   - a signed-out launch: the library shown, nothing else done; the web engine is not started
//     (goal 60 MiB);
//   - after a sign-in through the account sheet, the shop downloads loaded (goal 240 MiB);
//   - a launch with the remembered session, restored silently (goal 240 MiB);
//   - after signing out, the clearing confirmed and the engine ended again (goal 60 MiB).
// Floors measured in the same run, each with all its processes and fresh folders: a minimal JUCE
// window program (startup-reference) for the moments without the engine, a bare never-shown
// WebKitGTK view (webview-reference) for those with it. The ratio is the worst of the four
// totals over its goal.
//
// Without arguments it starts itself inside the demo world (site/world, as root) and, when
// there is no display, under Xvfb.
#include "FreshStart.h"
#include "LaunchedHub.h"
#include "ProcessMemory.h"
#include "WorldBench.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tsh::bench::pumpUntil;

constexpr double mebibyte = 1024.0;
/** How long memory is left to settle after the work before it is read. */
constexpr auto settle = 5s;

struct Sample
{
    std::string name;
    double ownKiB = 0;
    long pssKiB = 0;
};

/** Every process of the tree with its memory, the root named as given. */
std::vector<Sample> sample (pid_t root, const std::string& rootName)
{
    const auto tree = tsh::bench::processTree (root);
    const auto own = tsh::bench::groupOwnKiB (tree);
    std::vector<Sample> samples;
    for (size_t i = 0; i < tree.size(); ++i)
        samples.push_back ({tree[i] == root ? rootName : tsh::bench::programOf (tree[i]), own.empty() ? 0.0 : own[i],
                            tsh::bench::pssKiB (tree[i])});
    return samples;
}

Sample total (const std::vector<Sample>& samples)
{
    Sample sum{"total"};
    for (const auto& s : samples)
        sum.ownKiB += s.ownKiB, sum.pssKiB += s.pssKiB;
    return sum;
}

void report (const char* title, const std::vector<Sample>& samples, double goalMiB)
{
    std::printf ("%-26s %9s %9s\n", title, "Pss", "own");
    for (const auto& s : samples)
        std::printf ("  %-24s %5.1f MiB %5.1f MiB\n", s.name.c_str(), s.pssKiB / mebibyte, s.ownKiB / mebibyte);
    const auto sum = total (samples);
    std::printf ("  %-24s %5.1f MiB %5.1f MiB (goal %.0f MiB Pss)\n", "total", sum.pssKiB / mebibyte, sum.ownKiB / mebibyte,
                 goalMiB);
}

bool holdsWebProcesses (pid_t root)
{
    bool network = false, content = false;
    for (auto pid : tsh::bench::processTree (root))
    {
        network = network || tsh::bench::programOf (pid) == "WebKitNetworkProcess";
        content = content || tsh::bench::programOf (pid) == "WebKitWebProcess";
    }
    return network && content;
}

/** Whether any process the root started is still running: the web helper or one of WebKit's. */
bool holdsChildren (pid_t root)
{
    return tsh::bench::processTree (root).size() > 1;
}

/** Starts a floor program with fresh folders, reads its tree once it has settled, and ends it. */
Sample floorOf (const fs::path& program, const fs::path& home, bool webView)
{
    const auto pid = tsh::bench::startFresh (program, home);
    if (! pid)
        return {};
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (webView && ! holdsWebProcesses (*pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (50ms);
    std::this_thread::sleep_for (settle);
    const auto sum = total (sample (*pid, program.filename().string()));
    tsh::bench::endProcessTree (*pid);
    fs::remove_all (home);
    return sum;
}
} // namespace

int main (int, char** argv)
{
    if (std::getenv ("TINDLE_WORLD_CONTROL") == nullptr)
        return tsh::bench::runInWorld (argv);

    const auto folder = fs::canonical ("/proc/self/exe").parent_path();
    const auto scratch = fs::temp_directory_path() / ("bench-memory-" + std::to_string (::getpid()));
    const auto juceFloor = floorOf (folder / "startup-reference", scratch / "juce", false);
    const auto webFloor = floorOf (folder / "webview-reference", scratch / "webkit", true);
    fs::remove_all (scratch);

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI gui;

    struct Moment
    {
        const char* title;
        double goalMiB;
        const Sample* floor;
        std::vector<Sample> samples;
    };
    std::vector<Moment> moments{{"signed-out launch", 60, &juceFloor, {}},
                                {"after sign-in", 240, &webFloor, {}},
                                {"remembered-session launch", 240, &webFloor, {}},
                                {"after sign-out", 60, &juceFloor, {}}};
    {
        const auto self = ::getpid();
        tsh::bench::LaunchedHub hub ("bench-memory");
        pumpUntil ([] { return false; }, settle);
        moments[0].samples = sample (self, "program");

        const auto times = tsh::bench::signInThroughSheet (*hub, "demo", "tindle-demo");
        if (! times.verifiedMs)
        {
            std::printf ("sign-in did not complete\n");
            return 1;
        }
        pumpUntil ([] { return false; }, settle); // the shop downloads load and settle
        moments[1].samples = sample (self, "program");

        hub.relaunch();
        if (! pumpUntil ([&] { return hub->model().session.get().has_value(); }, 30s))
        {
            std::printf ("the remembered session was not restored\n");
            return 1;
        }
        pumpUntil ([] { return false; }, settle);
        moments[2].samples = sample (self, "program");

        hub->signOut();
        pumpUntil ([&] { return ! hub->clearingAccount && ! holdsChildren (self); }, 30s);
        pumpUntil ([] { return false; }, settle);
        moments[3].samples = sample (self, "program");
    }

    if (total (moments[1].samples).ownKiB == 0)
    {
        std::printf ("page frames cannot be read (run as root)\n");
        return 1;
    }
    std::printf ("floor, a minimal JUCE window program: Pss %.1f MiB, own %.1f MiB\n", juceFloor.pssKiB / mebibyte,
                 juceFloor.ownKiB / mebibyte);
    std::printf (
        "floor, a bare never-shown WebKitGTK view with its network and web content processes: Pss %.1f MiB, own %.1f MiB\n",
        webFloor.pssKiB / mebibyte, webFloor.ownKiB / mebibyte);
    double worst = 0;
    for (const auto& moment : moments)
    {
        report (moment.title, moment.samples, moment.goalMiB);
        const auto totalMiB = total (moment.samples).pssKiB / mebibyte;
        std::printf ("  %.2f x its floor (%.1f MiB); %.2f of its goal\n", totalMiB / (moment.floor->pssKiB / mebibyte),
                     moment.floor->pssKiB / mebibyte, totalMiB / moment.goalMiB);
        worst = std::max (worst, totalMiB / moment.goalMiB);
    }
    std::printf ("memory: ratio %.2f (goal 1.0)\n", worst);
    return 0;
}
