// SHA-256 of a large file by the program's digest function, against the openssl
// tool hashing the same file in the same run. Both read a file that is already in the page cache.
#include "BenchTiming.h"
#include "platform/files/FileDigest.h"
#include "platform/files/Folders.h"
#include "platform/processes/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
void writeFile (const std::filesystem::path& file, size_t bytes)
{
    std::vector<unsigned char> block (1 << 20);
    std::mt19937_64 random (42);
    std::ofstream out (file, std::ios::binary);
    for (size_t written = 0; written < bytes; written += block.size())
    {
        for (size_t i = 0; i < block.size(); i += 8)
        {
            auto value = random();
            std::copy_n (reinterpret_cast<const unsigned char*> (&value), 8, block.data() + i);
        }
        out.write (reinterpret_cast<const char*> (block.data()),
                   static_cast<std::streamsize> (std::min (block.size(), bytes - written)));
    }
    if (! out)
    {
        std::fprintf (stderr, "cannot write %s\n", file.c_str());
        std::exit (1);
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Optional size in MiB (default 1 GiB) and number of runs.
    const size_t mebibytes = argc > 1 ? static_cast<size_t> (std::max (1, std::atoi (argv[1]))) : 1024;
    const int runs = argc > 2 ? std::max (1, std::atoi (argv[2])) : 5;

    auto folder = tsh::makeUniqueTemporaryFolder();
    auto file = folder / "digest-bench.bin";
    writeFile (file, mebibytes << 20);

    std::string ours, theirs;
    // One untimed pass each, so both find the file in the page cache.
    ours = *tsh::sha256OfFile (file).hex;
    auto hashWithTool = [&]
    {
        auto result = tsh::runProcess ({"/usr/bin/openssl", {"dgst", "-sha256", "-r", file.string()}, true});
        if (! result.succeeded())
        {
            std::fprintf (stderr, "openssl dgst failed\n");
            std::exit (1);
        }
        theirs = result.output.substr (0, 64);
    };
    hashWithTool();

    auto program = tsh::bench::medianMilliseconds (runs, [&] { ours = *tsh::sha256OfFile (file).hex; }) / 1000;
    auto tool = tsh::bench::medianMilliseconds (runs, hashWithTool) / 1000;
    tsh::removeFolderQuietly (folder);

    if (ours != theirs)
    {
        std::fprintf (stderr, "digests differ: %s, openssl %s\n", ours.c_str(), theirs.c_str());
        return 1;
    }

    const double size = static_cast<double> (mebibytes);
    std::printf ("file: %zu MiB, %d runs, digest %s\n", mebibytes, runs, ours.c_str());
    std::printf ("program: %.3f s median, %.0f MiB/s\n", program, size / program);
    std::printf ("openssl dgst -sha256: %.3f s median, %.0f MiB/s\n", tool, size / tool);
    std::printf ("digest: ratio %.2f (goal 0.95)\n", tool / program);
}
