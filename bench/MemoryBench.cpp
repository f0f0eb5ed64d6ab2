// Memory of the program and of every process it started (the web helper, WebKit's network and
// web content processes), each with two figures (see ProcessMemory.h): the kernel's proportional
// set size (Pss of /proc/PID/smaps_rollup), on which the goals are set, and the group's own, which
// counts every page the group maps once as if nothing else ran. Other programs mapping the same
// libraries (on a shared machine, other WebKit processes) lower Pss by tens of MiB from one run to
// the next; the group's own figure stays put, an upper bound that tells changes apart:
//   - after launch: the library shown, the helper and WebKit's processes started and settled,
//     nothing else done (goal 150 MiB);
//   - after a sign-in through the account sheet in the demo world, the shop downloads loaded
//     (goal 170 MiB).
// Floors measured in the same run, each with all its processes and fresh folders: a minimal JUCE
// window program (startup-reference) and a bare never-shown WebKitGTK view (webview-reference).
// The ratio is the total after sign-in over 170 MiB.
//
// Without arguments it starts itself inside the demo world (site/world, as root) and, when
// there is no display, under Xvfb.
#include "FreshStart.h"
#include "LaunchedHub.h"
#include "ProcessMemory.h"
#include "WorldBench.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

    std::vector<Sample> launched, signedIn;
    {
        tsh::bench::LaunchedHub hub ("bench-memory");
        const auto self = ::getpid();
        pumpUntil ([&] { return holdsWebProcesses (self); }, 20s);
        pumpUntil ([] { return false; }, settle);
        launched = sample (self, "program");

        const auto times = tsh::bench::signInThroughSheet (*hub, "demo", "tindle-demo");
        if (! times.verifiedMs)
        {
            std::printf ("sign-in did not complete\n");
            return 1;
        }
        pumpUntil ([] { return false; }, settle); // the shop downloads load and settle
        signedIn = sample (self, "program");
    }

    if (total (signedIn).ownKiB == 0)
    {
        std::printf ("page frames cannot be read (run as root)\n");
        return 1;
    }
    std::printf ("floor, a minimal JUCE window program: Pss %.1f MiB, own %.1f MiB\n", juceFloor.pssKiB / mebibyte,
                 juceFloor.ownKiB / mebibyte);
    std::printf (
        "floor, a bare never-shown WebKitGTK view with its network and web content processes: Pss %.1f MiB, own %.1f MiB\n",
        webFloor.pssKiB / mebibyte, webFloor.ownKiB / mebibyte);
    report ("after launch", launched, 150);
    report ("after sign-in", signedIn, 170);
    std::printf ("memory: ratio %.2f (goal 1.0)\n", static_cast<double> (total (signedIn).pssKiB) / mebibyte / 170.0);
    return 0;
}
