// A full installed-bundle scan over 2,000 bundles in the twelve folders, ten of them copies of
// verified effects whose 8 MiB executables are hashed, against the floor: just reading the same
// Info.plist files and executables. The scan runs on the main thread at every activation.
#include "BenchTiming.h"
#include "library/LibraryState.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/files/FileDigest.h"
#include "platform/files/Folders.h"
#include "platform/files/SmallFileReader.h"

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <unistd.h>

namespace
{
using json = nlohmann::json;
namespace fs = std::filesystem;

// Creates the missing parent folders first, so callers can name a path deep inside a bundle that
// does not exist yet. A file already at that path is replaced, and the stream's destructor flushes
// and closes it before the function returns.
void writeBytes (const fs::path& file, const std::string& bytes)
{
    fs::create_directories (file.parent_path());
    std::ofstream out (file, std::ios::binary);
    out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
}

/** An Info.plist of the usual size and keys, in XML or binary form. */
std::string infoPlist (const std::string& name, const std::string& identifier, const std::string& shortVersion,
                       const std::string& build, bool binary)
{
    plist_t dict = plist_new_dict();
    // The dictionary takes ownership of each node put into it, so freeing the dictionary at the
    // end frees the strings and the platforms array too.
    auto set = [&] (const char* key, const std::string& value)
    { plist_dict_set_item (dict, key, plist_new_string (value.c_str())); };
    set ("CFBundleDevelopmentRegion", "English");
    set ("CFBundleExecutable", name);
    set ("CFBundleIdentifier", identifier);
    set ("CFBundleInfoDictionaryVersion", "6.0");
    set ("CFBundleName", name);
    set ("CFBundlePackageType", "BNDL");
    set ("CFBundleShortVersionString", shortVersion);
    set ("CFBundleSignature", "????");
    set ("CFBundleVersion", build);
    set ("LSMinimumSystemVersion", "10.13");
    set ("NSHumanReadableCopyright", "Copyright 2024 " + name + " makers. All rights reserved.");
    set ("CSResourcesFileMapped", "yes");
    plist_t platforms = plist_new_array();
    plist_array_append_item (platforms, plist_new_string ("MacOSX"));
    plist_dict_set_item (dict, "CFBundleSupportedPlatforms", platforms);

    char* data = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin (dict, &data, &length);
    else
        plist_to_xml (dict, &data, &length);
    // The length is passed because the binary form may contain zero bytes, at which a plain C
    // string would stop. The copy is made before the library's buffer is freed.
    std::string bytes (data, length);
    free (data);
    plist_free (dict);
    return bytes;
}

// Fills the string eight bytes at a time from a generator with a fixed seed, so equal arguments
// give equal bytes on every run. A size that is not a multiple of 8 keeps a tail of zeros: for 20,
// bytes 0 to 15 are random and the last 4 are zero.
std::string randomBytes (size_t size, unsigned seed)
{
    std::mt19937_64 random (seed);
    std::string bytes (size, '\0');
    for (size_t i = 0; i + 8 <= size; i += 8)
    {
        auto value = random();
        std::memcpy (bytes.data() + i, &value, 8);
    }
    return bytes;
}

// Reads the file to its end and returns only the byte count: each read overwrites the buffer, so
// memory use does not grow with the file. The buffer must not be empty, as a read of zero bytes
// would end the loop at once. A file that cannot be opened counts as 0.
size_t readWhole (const fs::path& file, std::vector<char>& buffer)
{
    int fd = ::open (file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t total = 0;
    for (;;)
    {
        auto got = ::read (fd, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        total += static_cast<size_t> (got);
    }
    ::close (fd);
    return total;
}
} // namespace

// Builds the folders, catalogue and bundles, times the scans against plain reads, then checks the
// scan's result before printing any figure. The first argument sets the number of bundles, the
// second the number of timed runs.
int main (int argc, char** argv)
{
    // The lower limit of 20 keeps the count above the ten verified copies, which the check after
    // the timing expects to find. Text that is not a number becomes 0 in atoi and so ends up as
    // 20.
    const int bundleCount = argc > 1 ? std::max (20, std::atoi (argv[1])) : 2000;
    const int runs = argc > 2 ? std::max (1, std::atoi (argv[2])) : 11;
    constexpr int verifiedCopies = 10;
    constexpr size_t executableSize = 8u << 20;

    const auto world = tsh::makeUniqueTemporaryFolder();
    // Two roots, three folders in each, and each folder both by itself and with a "Tindle"
    // subfolder: 2 x 3 x 2 = 12 places.
    const fs::path roots[] = {world / "system", world / "home"};
    const char* folders[] = {"Applications", "Library/Audio/Plug-Ins/VST3", "Library/Audio/Plug-Ins/Components"};
    std::vector<fs::path> places;
    for (const auto& root : roots)
        for (const char* folder : folders)
        {
            places.push_back (root / folder);
            places.push_back (root / folder / "Tindle");
        }

    // A catalogue of forty products; the first ten are verified effects.
    json catalogue = json::array();
    for (int i = 0; i < 40; ++i)
        catalogue.push_back ({{"id", "product-" + std::to_string (i)},
                              {"name", "Product " + std::to_string (i)},
                              {"category", i < 10 ? "Effect" : "Instrument"},
                              {"bundle", "audio.tindle.product" + std::to_string (i)},
                              {"alias", ""}});
    writeBytes (world / "Resources" / "catalogue.json", catalogue.dump());

    // All ten copies share these bytes, so one digest serves them all. They are still written as
    // separate files, which makes 80 MiB of executables to read.
    const auto executable = randomBytes (executableSize, 7);
    const auto executableDigest = tsh::sha256Hex (executable.data(), executable.size());
    std::vector<tsh::EffectDownload> effects;
    for (int i = 0; i < verifiedCopies; ++i)
    {
        // The short version, build and digest must agree with what the bundle loop writes for the
        // first ten bundles, and the version is the text looked up in the scan's result at the
        // end.
        tsh::EffectDownload e;
        e.product = "product-" + std::to_string (i);
        e.version = "1.0.0";
        e.bundleShortVersion = "1.0";
        e.bundleBuildVersion = "100";
        e.bundleExecutableSHA256 = executableDigest;
        effects.push_back (e);
    }

    // Spread over the twelve places: ten verified copies, some other catalogue products, and
    // mostly other makers' bundles, in the three bundle kinds; half the lists binary.
    std::vector<fs::path> plists, executables;
    const char* extensions[] = {".app", ".vst3", ".component"};
    for (int i = 0; i < bundleCount; ++i)
    {
        // Bundles are dealt out in turn: bundle 0 goes to the first place, bundle 11 to the last
        // and bundle 12 to the first again.
        const auto& place = places[static_cast<size_t> (i) % places.size()];
        const bool binary = i % 2 == 1;
        std::string name, identifier, shortVersion = "2." + std::to_string (i % 7), build = std::to_string (200 + i % 7);
        if (i < verifiedCopies)
        {
            name = "Product " + std::to_string (i);
            identifier = "audio.tindle.product" + std::to_string (i);
            shortVersion = "1.0";
            build = "100";
        }
        else if (i % 10 == 0)
        {
            // Only multiples of 10 get here, so i % 30 is 0, 10 or 20 and the products are 10, 20
            // and 30, each found many times in a large run.
            name = "Product " + std::to_string (10 + i % 30);
            identifier = "audio.tindle.product" + std::to_string (10 + i % 30);
        }
        else
        {
            name = "Vendor Plugin " + std::to_string (i);
            identifier = "com.vendor.plugin" + std::to_string (i);
        }

        // The number keeps repeated names apart: bundles 10 and 70 are both "Product 20", in the
        // same place and with the same extension, and would otherwise overwrite each other.
        auto bundle = place / (name + " " + std::to_string (i) + extensions[i % 3]);
        if (i < verifiedCopies)
            bundle = place / (name + extensions[i % 3]);
        auto plist = bundle / "Contents" / "Info.plist";
        writeBytes (plist, infoPlist (name, identifier, shortVersion, build, binary));
        plists.push_back (plist);

        // The file is named after the same string that infoPlist stores as CFBundleExecutable, so
        // the list points at a file that exists.
        auto binaryPath = bundle / "Contents" / "MacOS" / name;
        if (i < verifiedCopies)
        {
            writeBytes (binaryPath, executable);
            executables.push_back (binaryPath);
        }
        else
        {
            writeBytes (binaryPath, "stub");
        }
    }

    tsh::BundleResources resources (world / "Resources");
    tsh::UserDefaults defaults (world / "settings.json");
    auto http = tsh::makeCurlHttpClient();
    tsh::LibraryEnvironment environment{defaults, resources, *http, "http://127.0.0.1:9/unused"};
    environment.installRoots = {roots[0], roots[1]};
    // The callback hands out a reference to the local vector, which must therefore outlive its
    // use. Without the explicit return type the lambda would return a copy.
    environment.effectDownloads = [&effects]() -> const std::vector<tsh::EffectDownload>& { return effects; };
    tsh::LibraryState state (environment);

    // For information: the same scan with no verified effects to prove, and the proving alone.
    const std::vector<tsh::EffectDownload> noEffects;
    // Changing the callback on a copy leaves the first environment with its ten effects.
    auto listsOnlyEnvironment = environment;
    listsOnlyEnvironment.effectDownloads = [&noEffects]() -> const std::vector<tsh::EffectDownload>& { return noEffects; };
    tsh::LibraryState listsOnly (listsOnlyEnvironment);

    // The buffer is allocated once, outside the timed part, and reused for every file.
    std::vector<char> buffer (1 << 20);
    size_t floorBytes = 0;
    auto readFloor = [&]
    {
        // Reset on each pass, so the total printed at the end is that of one pass, not the sum of
        // all runs.
        floorBytes = 0;
        for (const auto& plist : plists)
            floorBytes += readWhole (plist, buffer);
        for (const auto& file : executables)
            floorBytes += readWhole (file, buffer);
    };

    // Warm the page cache, then time the scan and the floor in turn, run after run, so that a
    // machine that speeds up or slows down during the benchmark weighs on both alike.
    state.scan();
    readFloor();
    std::vector<double> scanTimes, floorTimes, listTimes, proofTimes;
    for (int i = 0; i < runs; ++i)
    {
        scanTimes.push_back (tsh::bench::milliseconds ([&] { state.scan(); }));
        floorTimes.push_back (tsh::bench::milliseconds (readFloor));
        listTimes.push_back (tsh::bench::milliseconds ([&] { listsOnly.scan(); }));
        proofTimes.push_back (tsh::bench::milliseconds ([&] { tsh::sha256OfFiles (executables); }));
    }
    const double scan = tsh::bench::median (scanTimes), floor = tsh::bench::median (floorTimes);

    size_t verified = 0;
    // Adds one for each product present with the expected version. The presence test comes first,
    // as at() would throw for a missing key.
    for (int i = 0; i < verifiedCopies; ++i)
        verified += state.installed->count ("product-" + std::to_string (i)) &&
                    state.installed->at ("product-" + std::to_string (i)) == "1.0.0";
    // The folder goes before the verdict, so a failed run cleans up as well. Setting the variable
    // to any value, even an empty one, keeps it.
    if (std::getenv ("TSH_BENCH_KEEP"))
        std::printf ("kept %s\n", world.c_str());
    else
        tsh::removeFolderQuietly (world);

    // With a copy left unproved the times would not stand for the intended work, so the program
    // ends with status 1 and prints no ratio.
    if (verified != verifiedCopies)
    {
        std::fprintf (stderr, "only %zu of %d verified copies were proved\n", verified, verifiedCopies);
        return 1;
    }

    std::printf ("bundles: %d in %zu folders, %d verified copies with %zu MiB executables, %d runs\n", bundleCount, places.size(),
                 verifiedCopies, executableSize >> 20, runs);
    std::printf ("installed products found: %zu\n", state.installed->size());
    std::printf ("Info.plist files read %s\n",
                 tsh::SmallFileReader().batches() ? "in batches (io_uring)" : "a call per step (no io_uring here)");
    std::printf ("full scan: %.1f ms median\n", scan);
    std::printf ("  (information: the scan with nothing to prove %.1f ms, the executables hashed alone %.1f ms)\n",
                 tsh::bench::median (listTimes), tsh::bench::median (proofTimes));
    std::printf ("floor (read the lists and executables, %.1f MiB): %.1f ms median\n",
                 static_cast<double> (floorBytes) / (1 << 20), floor);
    // A scan of 60 ms over a floor of 50 ms prints 1.20. The goal is only shown: missing it does
    // not change the exit status.
    std::printf ("scan: ratio %.2f (goal 1.5)\n", scan / floor);
}
