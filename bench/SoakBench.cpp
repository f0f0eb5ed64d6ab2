// A soak: a few hundred cycles of refresh, download, verification and hand-off through the real
// controller in the demo world, signing out and in again every few cycles. It prints the growth
// of the program's footprint between the first and the last tenth of the run: memory (Pss of the
// program and every process it started), open descriptors, threads and processes. The reference
// is the run's own first tenth; the ratio is the memory of the last tenth over it, goal 1.05.
// Before the measured cycles, one whole sign-out period of cycles warms up unmeasured: the first
// download, check and hand-off load code and fill caches once (a run here: the program grew from
// 31 to 38 MiB over its first three cycles, then by 0.1 MiB over the next three hundred), and
// counted in the first tenth that one-off would read as growth. The measured cycles begin where
// a period begins, as the web helper starts afresh at each sign-in.
//
// The memory is the group's own figure (each page the group maps counted once, split between the
// group's processes), not the kernel's Pss: on a shared machine, Pss of the WebKit processes rose
// and fell by a hundred MiB within one run as other programs mapping the same libraries came and
// went, which said nothing about this program. Pss is printed beside it; without access to page
// frames (not root) the ratio falls back to Pss.
//
// Without arguments it starts itself inside the demo world (site/world, as root) and, when there
// is no display, under Xvfb. "--cycles N" runs N cycles instead of 300.
#include "account/AccountPanel.h"
#include "delivery/InstallerCheck.h"
#include "hub/Hub.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/network/HttpClient.h"
#include "ui/sheets/SaveDestinationSheet.h"

#include "ProcessMemory.h"
#include "WorldBench.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <unistd.h>

namespace
{
using tsh::bench::pumpUntil;
using tsh::bench::runInWorld;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

/** Every this many cycles, the last one ends with a sign-out and a sign-in. */
constexpr int signOutEvery = 5;

/** What the program and the processes it started hold at one moment. */
struct Footprint
{
    double memoryKiB = 0, pssKiB = 0, descriptors = 0, threads = 0, processes = 0;
    std::map<std::string, double> memoryKiBOf, descriptorsOf; // by program: which one grows
};

long threadsOf (pid_t pid)
{
    std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
    for (std::string key; status >> key;)
    {
        long value = 0;
        if (key == "Threads:" && status >> value)
            return value;
    }
    return 0;
}

long descriptorsOf (pid_t pid)
{
    std::error_code gone;
    auto fds = fs::directory_iterator (fs::path ("/proc") / std::to_string (pid) / "fd", gone);
    return gone ? 0 : std::distance (fds, fs::directory_iterator());
}

Footprint measure()
{
    Footprint now;
    const auto tree = tsh::bench::processTree (::getpid());
    const auto own = tsh::bench::groupOwnKiB (tree);
    now.processes = static_cast<double> (tree.size());
    for (size_t i = 0; i < tree.size(); ++i)
    {
        const auto pid = tree[i];
        const auto pss = static_cast<double> (tsh::bench::pssKiB (pid));
        const auto memory = own.size() == tree.size() ? own[i] : pss;
        now.pssKiB += pss;
        now.memoryKiB += memory;
        now.memoryKiBOf[tsh::bench::programOf (pid)] += memory;
        now.descriptorsOf[tsh::bench::programOf (pid)] += static_cast<double> (descriptorsOf (pid));
        now.descriptors += static_cast<double> (descriptorsOf (pid));
        now.threads += static_cast<double> (threadsOf (pid));
    }
    return now;
}

Footprint average (std::vector<Footprint>::const_iterator from, std::vector<Footprint>::const_iterator to)
{
    Footprint sum;
    const auto count = static_cast<double> (std::distance (from, to));
    for (auto it = from; it != to; ++it)
    {
        sum.memoryKiB += it->memoryKiB / count;
        sum.pssKiB += it->pssKiB / count;
        sum.descriptors += it->descriptors / count;
        sum.threads += it->threads / count;
        sum.processes += it->processes / count;
        for (const auto& [program, kib] : it->memoryKiBOf)
            sum.memoryKiBOf[program] += kib / count;
        for (const auto& [program, fds] : it->descriptorsOf)
            sum.descriptorsOf[program] += fds / count;
    }
    return sum;
}

/** The controller, signed in as the demo customer, and the cycles it goes through. */
struct Soak
{
    fs::path folder = fs::temp_directory_path() / ("bench-soak-" + std::to_string (::getpid()));
    tsh::UserDefaults defaults{folder / "settings.json"};
    tsh::BundleResources resources = tsh::BundleResources::besideExecutable();
    std::unique_ptr<tsh::HttpClient> http = tsh::makeCurlHttpClient();
    std::unique_ptr<tsh::WebEngine> engine = tsh::makeHelperWebEngine (tsh::helperBesideExecutable(), (folder / "web").string());
    tsh::Hub hub{tsh::HubEnvironment{defaults, resources, *http, [] {}, tsh::LibraryState::catalogueURL(), engine.get()}};
    std::string failure;

    bool fail (std::string what)
    {
        failure = std::move (what) + " (message: " + hub.model().message.get() + ")";
        return false;
    }

    bool signIn()
    {
        hub.signIn (false);
        if (! pumpUntil ([&] { return hub.accountPanel() != nullptr && hub.accountPanel()->mode() == "login"; }, 30s))
            return fail ("the sign-in form did not appear");
        hub.accountPanel()->email.setText ("demo");
        hub.accountPanel()->password.setText ("tindle-demo");
        hub.accountPanel()->send();
        if (! pumpUntil (
                [&] { return hub.model().session.get().has_value() && hub.model().message.get() == "Account verified."; }, 30s))
            return fail ("sign-in did not complete");
        return true;
    }

    bool signOutAndIn()
    {
        hub.signOut();
        if (! pumpUntil ([&] { return ! hub.clearingAccount && ! hub.model().session.get().has_value(); }, 30s))
            return fail ("sign-out did not complete");
        return signIn();
    }

    /** A refresh of the catalogue and the account's library, as the toolbar's button does. */
    bool refresh()
    {
        int products = 0, sessions = 0;
        auto countProducts = hub.model().products.observe ([&] (const auto&) { ++products; });
        auto countSessions = hub.model().session.observe ([&] (const auto&) { ++sessions; });
        hub.refreshLibrary();
        if (! pumpUntil ([&] { return products > 0 && sessions > 0; }, 30s))
            return fail ("the refresh did not complete");
        return true;
    }

    /** The Kelp Hall installer downloaded, verified and handed to the installer; then removed. */
    bool install (int cycle)
    {
        const auto& products = hub.model().products.get();
        auto kelpHall = std::find_if (products.begin(), products.end(), [] (const auto& p) { return p.id == "kelphall"; });
        auto grant = kelpHall != products.end() ? hub.model().grant (*kelpHall, "installer") : std::nullopt;
        if (! grant)
            return fail ("no installer grant for Kelp Hall");
        auto name = "Kelp Hall " + std::to_string (cycle) + ".pkg";
        hub.model().message = "";
        hub.fetch (*grant, true);
        if (! pumpUntil ([&] { return hub.saveSheet() != nullptr; }, 30s))
            return fail ("no save sheet");
        hub.saveSheet()->browser().setRoot (juce::File (juce::String (folder.string())));
        hub.saveSheet()->browser().setFileName (juce::String (name));
        hub.saveSheet()->save();
        if (! pumpUntil ([&] { return hub.model().message.get() == tsh::InstallerMessages::handedOff; }, 60s))
            return fail ("the package was not handed off");
        fs::remove (folder / name);
        return true;
    }

    bool cycle (int number)
    {
        return refresh() && install (number) && (number % signOutEvery != signOutEvery - 1 || signOutAndIn());
    }
};
} // namespace

int main (int argc, char** argv)
{
    if (std::getenv ("TINDLE_WORLD_CONTROL") == nullptr)
        return runInWorld (argv);
    int cycles = 300;
    constexpr int warmUpCycles = signOutEvery; // one sign-out period, not measured
    if (argc == 3 && std::string (argv[1]) == "--cycles")
        cycles = std::max (10, std::atoi (argv[2]));

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI gui;

    std::vector<Footprint> samples;
    std::string failure;
    fs::path folder;
    {
        Soak soak;
        folder = soak.folder;
        soak.hub.applicationDidFinishLaunching();
        bool running = soak.signIn();
        for (int number = 0; running && number < warmUpCycles; ++number)
            running = soak.cycle (number);
        for (int number = warmUpCycles; running && number < warmUpCycles + cycles; ++number)
        {
            running = soak.cycle (number);
            samples.push_back (measure());
        }
        failure = soak.failure;
    }
    fs::remove_all (folder);
    if (! failure.empty())
        return std::printf ("soak stopped after %zu cycles: %s\n", samples.size(), failure.c_str()), 1;

    const auto tenth = std::max<size_t> (1, samples.size() / 10);
    auto first = average (samples.begin(), samples.begin() + static_cast<long> (tenth));
    auto last = average (samples.end() - static_cast<long> (tenth), samples.end());
    std::printf ("%d cycles after %d to warm up (refresh, download, verification, hand-off; sign-out and sign-in every 5th)\n",
                 cycles, warmUpCycles);
    std::printf ("first tenth: %.1f MiB (Pss %.1f MiB), %.0f descriptors, %.0f threads, %.0f processes\n", first.memoryKiB / 1024,
                 first.pssKiB / 1024, first.descriptors, first.threads, first.processes);
    std::printf ("last tenth:  %.1f MiB (Pss %.1f MiB), %.0f descriptors, %.0f threads, %.0f processes\n", last.memoryKiB / 1024,
                 last.pssKiB / 1024, last.descriptors, last.threads, last.processes);
    std::printf ("growth: memory %+.1f MiB, descriptors %+.0f, threads %+.0f, processes %+.0f\n",
                 (last.memoryKiB - first.memoryKiB) / 1024, last.descriptors - first.descriptors, last.threads - first.threads,
                 last.processes - first.processes);
    for (const auto& [program, kib] : last.memoryKiBOf)
        std::printf ("  %s: %.1f MiB, then %.1f MiB; %.0f descriptors, then %.0f\n", program.c_str(),
                     first.memoryKiBOf[program] / 1024, kib / 1024, first.descriptorsOf[program], last.descriptorsOf[program]);
    std::printf ("soak: ratio %.3f (goal 1.05)\n", last.memoryKiB / first.memoryKiB);
    return 0;
}
