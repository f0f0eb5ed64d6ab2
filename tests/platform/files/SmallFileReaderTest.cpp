#include "platform/files/SmallFileReader.h"
#include "platform/files/Folders.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace tsh
{
namespace
{
    using namespace test;

    TEST (SmallFileReader, ReadsWhatReadingOneByOneReadsInBatchesOrNot)
    {
        TempFolder folder;
        std::map<std::string, std::optional<std::string>> expected{
            {"Echo.vst3/Contents/Info.plist", "list bytes"},
            {"empty", ""},
            {"Folder.vst3", std::nullopt},
            {"pipe", std::nullopt},      // answered at once: a pipe is not read
            {"held pipe", std::nullopt}, // a writer holds it open and never writes: not waited for
            {"missing", std::nullopt},
            {"link", "list bytes"},
            {"device", std::nullopt},
            {"loop", std::nullopt},
            {"empty/Info.plist", std::nullopt}, // through a file, not a folder
        };
        // Sizes around the buffers a batch reads into, and well beyond them.
        for (size_t size : {4095, 4096, 16383, 16384, 16385, 65536, 200'000})
            expected["sized-" + std::to_string (size)] = std::string (size, static_cast<char> ('a' + size % 26));
        // More files than one batch holds, some missing, so that batches and slots are reused.
        for (int i = 0; i < 150; ++i)
            expected["many/" + std::to_string (i)] =
                i % 7 == 3 ? std::nullopt : std::optional<std::string> ("file " + std::to_string (i));

        for (const auto& [name, bytes] : expected)
            if (bytes && name != "link" && name != "loop")
                folder.write ("Plug-Ins/" + name, *bytes);
        std::filesystem::create_directories (folder / "Plug-Ins/Folder.vst3");
        ASSERT_EQ (::mkfifo ((folder / "Plug-Ins/pipe").c_str(), 0600), 0);
        makeFifo (folder / "Plug-Ins/held pipe");
        FifoWriter silentWriter (folder / "Plug-Ins/held pipe");
        std::filesystem::create_symlink ("Echo.vst3/Contents/Info.plist", folder / "Plug-Ins/link");
        std::filesystem::create_symlink ("/dev/null", folder / "Plug-Ins/device");
        std::filesystem::create_symlink ("loop", folder / "Plug-Ins/loop");

        OpenFolder open (folder / "Plug-Ins"), notOpen (folder / "missing");
        std::vector<FileInFolder> files;
        for (const auto& entry : expected)
            files.push_back ({&open, entry.first});
        files.push_back ({&notOpen, "Echo.vst3/Contents/Info.plist"});

        // The third reader's ring loses the first batch's completions part-way, as a kernel can:
        // that batch and every later one are read one by one, and nothing is thrown.
        for (auto method : {SmallFileReader::Method::batched, SmallFileReader::Method::oneCallPerStep,
                            SmallFileReader::Method::batchedLosingCompletions})
        {
            SmallFileReader reader (method);
            if (method != SmallFileReader::Method::oneCallPerStep && ! reader.batches())
                std::cout << "io_uring is refused here: the batched reader reads one by one\n";
            const bool ringAtStart = reader.batches();

            std::vector<int> timesReceived (files.size());
            std::vector<std::optional<std::string>> received (files.size());
            reader.read (files,
                         [&] (size_t index, std::optional<std::string_view> bytes)
                         {
                             ASSERT_LT (index, files.size());
                             ++timesReceived[index];
                             received[index] = bytes ? std::optional<std::string> (*bytes) : std::nullopt;
                         });

            for (size_t i = 0; i < files.size(); ++i)
            {
                const bool inOpenFolder = files[i].folder == &open;
                EXPECT_EQ (timesReceived[i], 1) << files[i].relative;
                EXPECT_EQ (received[i], inOpenFolder ? expected.at (files[i].relative) : std::nullopt)
                    << files[i].relative << (reader.batches() ? " (batched)" : " (one by one)");
            }
            // Only the reader whose ring failed has stopped batching.
            EXPECT_EQ (reader.batches(), ringAtStart && method == SmallFileReader::Method::batched);
        }
    }
} // namespace
} // namespace tsh
