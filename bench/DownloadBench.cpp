// Downloading a large granted file, in the demo world, through the real controller: the shop's
// fetch link, its redirect to a storage host, the session's cookies from the web helper, the
// save sheet and the transfer to "Saved".
//   - throughput of the program's transfer, against libcurl fetching the same link with the same
//     cookies in the same run (the reference: no program can be faster than the library itself);
//   - the program's resident memory during the transfer, for 64 MiB and for 1 GiB: it must not
//     grow with the file.
// The ratio is the program's throughput over the reference's; the goal is at least 0.9.
//
// Without arguments it starts itself inside the demo world (site/world, as root) and, when there
// is no display, under Xvfb. "--size BYTES" downloads that many bytes instead of 1 GiB.
#include "account/AccountPanel.h"
#include "hub/Hub.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/network/HttpClient.h"
#include "site/WebSessionRules.h"
#include "ui/sheets/SaveDestinationSheet.h"

#include "WorldBench.h"

#include <curl/curl.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>

namespace
{
using tsh::bench::pumpUntil;
using tsh::bench::runInWorld;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

long residentKiB()
{
    std::ifstream status ("/proc/self/status");
    for (std::string key; status >> key;)
    {
        long value = 0;
        if (key == "VmRSS:" && status >> value)
            return value;
    }
    return 0;
}

size_t appendText (char* data, size_t size, size_t count, void* text)
{
    static_cast<std::string*> (text)->append (data, size * count);
    return size * count;
}

size_t writeFile (char* data, size_t size, size_t count, void* file)
{
    return std::fwrite (data, size, count, static_cast<FILE*> (file)) * size;
}

/** Switches a fault of the world on through its control endpoint. */
void fault (const std::string& spec)
{
    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), &curl_easy_cleanup);
    std::string answer, url = std::string (std::getenv ("TINDLE_WORLD_CONTROL")) + "/faults";
    curl_easy_setopt (curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt (curl.get(), CURLOPT_CUSTOMREQUEST, "DELETE");
    curl_easy_setopt (curl.get(), CURLOPT_WRITEFUNCTION, appendText);
    curl_easy_setopt (curl.get(), CURLOPT_WRITEDATA, &answer);
    curl_easy_perform (curl.get());
    curl_easy_setopt (curl.get(), CURLOPT_CUSTOMREQUEST, "POST");
    curl_easy_setopt (curl.get(), CURLOPT_POSTFIELDS, spec.c_str());
    curl_easy_perform (curl.get());
}

/** libcurl itself: the same link, the same cookie header, redirects followed, written to a file. */
double curlSeconds (const std::string& url, const std::vector<std::string>& cookieFields, const fs::path& file)
{
    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), &curl_easy_cleanup);
    curl_slist* headers = nullptr;
    for (const auto& field : cookieFields)
        headers = curl_slist_append (headers, field.c_str());
    auto* out = std::fopen (file.c_str(), "wb");
    curl_easy_setopt (curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt (curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (curl.get(), CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt (curl.get(), CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt (curl.get(), CURLOPT_WRITEFUNCTION, writeFile);
    curl_easy_setopt (curl.get(), CURLOPT_WRITEDATA, out);
    auto start = Clock::now();
    auto result = curl_easy_perform (curl.get());
    auto seconds = std::chrono::duration<double> (Clock::now() - start).count();
    std::fclose (out);
    curl_slist_free_all (headers);
    return result == CURLE_OK ? seconds : -1.0;
}

struct Measurement
{
    double programSeconds = -1, curlSeconds = -1;
    long baselineKiB = 0, peakKiB = 0;
};

} // namespace

int main (int argc, char** argv)
{
    if (std::getenv ("TINDLE_WORLD_CONTROL") == nullptr)
        return runInWorld (argv);

    std::vector<long long> sizes{64LL << 20, 1LL << 30};
    if (argc == 3 && std::string (argv[1]) == "--size")
        sizes = {std::atoll (argv[2])};

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI gui;
    using namespace tsh;

    auto folder = fs::temp_directory_path() / ("bench-download-" + std::to_string (::getpid()));
    fs::create_directories (folder);
    std::vector<Measurement> results;
    {
        UserDefaults defaults (folder / "settings.json");
        BundleResources resources = BundleResources::besideExecutable();
        auto http = makeCurlHttpClient();
        auto engine = makeHelperWebEngine (helperBesideExecutable(), (folder / "web").string());
        Hub hub (HubEnvironment{defaults, resources, *http, [] {}, LibraryState::catalogueURL(), engine.get()});
        hub.applicationDidFinishLaunching();

        hub.signIn (false);
        if (! pumpUntil ([&] { return hub.accountPanel() != nullptr && hub.accountPanel()->mode() == "login"; },
                         std::chrono::seconds (30)))
            return std::printf ("the sign-in form did not appear\n"), 1;
        hub.accountPanel()->email.setText ("demo");
        hub.accountPanel()->password.setText ("tindle-demo");
        hub.accountPanel()->send();
        if (! pumpUntil ([&] { return hub.model().message.get() == "Account verified."; }, std::chrono::seconds (30)))
            return std::printf ("sign-in did not complete\n"), 1;

        const auto& products = hub.model().products.get();
        auto kelpHall = std::find_if (products.begin(), products.end(), [] (const Product& p) { return p.id == "kelphall"; });
        auto grant = hub.model().grant (*kelpHall, "installer");
        if (! grant)
            return std::printf ("no installer grant for Kelp Hall\n"), 1;

        std::optional<std::vector<WebCookie>> cookies;
        engine->dataStore().allCookies ([&] (auto all) { cookies = all.value_or (std::vector<WebCookie>{}); });
        pumpUntil ([&] { return cookies.has_value(); }, std::chrono::seconds (10));
        auto cookieFields = cookieHeaderFields (cookiesForLink (*cookies, grant->url));

        // One download through the program, timed like the reference from the request on (the
        // sheet is answered at once); no value when it did not complete.
        auto programSeconds = [&] (long long size, Measurement& m) -> std::optional<double>
        {
            auto name = "program-" + std::to_string (size) + ".bin";
            m.baselineKiB = residentKiB();
            hub.model().message = "";
            auto start = Clock::now();
            hub.fetch (*grant, false);
            if (! pumpUntil ([&] { return hub.saveSheet() != nullptr; }, std::chrono::seconds (30)))
                return std::nullopt;
            hub.saveSheet()->browser().setRoot (juce::File (juce::String (folder.string())));
            hub.saveSheet()->browser().setFileName (juce::String (name));
            hub.saveSheet()->save();
            // Waits for messages instead of polling, so that the loop takes no time from the
            // transfer; the transfer reports progress several times a second, when memory is sampled.
            bool saved = false;
            while (! saved && Clock::now() - start < std::chrono::minutes (5))
            {
                juce::dispatchNextMessageOnSystemQueue (false);
                m.peakKiB = std::max (m.peakKiB, residentKiB());
                saved = hub.model().message.get() == "Saved " + name;
                if (hub.model().message->starts_with ("Download"))
                    break; // interrupted, cancelled or unavailable
            }
            auto seconds = std::chrono::duration<double> (Clock::now() - start).count();
            bool complete = saved && static_cast<long long> (fs::file_size (folder / name)) == size;
            fs::remove (folder / name);
            return complete ? std::optional<double> (seconds) : std::nullopt;
        };
        auto referenceSeconds = [&]
        {
            auto seconds = curlSeconds (grant->url.text(), cookieFields, folder / "curl.bin");
            fs::remove (folder / "curl.bin");
            return seconds;
        };

        for (auto size : sizes)
        {
            fault ("{\"kind\":\"large\",\"size\":" + std::to_string (size) + "}");
            // Each twice, in the order reference, program, program, reference, so that neither
            // always comes first; the faster of each pair counts.
            Measurement m;
            auto reference = referenceSeconds();
            auto first = programSeconds (size, m), second = programSeconds (size, m);
            auto again = referenceSeconds();
            if (! first || ! second)
                return std::printf ("the program's download did not complete: %s\n", hub.model().message.get().c_str()), 1;
            m.programSeconds = std::min (*first, *second);
            m.curlSeconds = std::min (reference, again);
            results.push_back (m);
        }
    }
    fs::remove_all (folder);

    double ratio = 0;
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        const auto& m = results[i];
        auto mib = static_cast<double> (sizes[i]) / (1 << 20);
        std::printf ("%.0f MiB: program %.2f s (%.0f MiB/s), libcurl with the same cookies %.2f s (%.0f MiB/s)\n", mib,
                     m.programSeconds, mib / m.programSeconds, m.curlSeconds, mib / m.curlSeconds);
        std::printf ("%.0f MiB: resident memory %.1f MiB before, at most %.1f MiB during the transfer\n", mib,
                     m.baselineKiB / 1024.0, m.peakKiB / 1024.0);
        ratio = m.curlSeconds / m.programSeconds; // the largest file decides
    }
    std::printf ("download: ratio %.2f (goal 0.9)\n", ratio);
    return 0;
}
