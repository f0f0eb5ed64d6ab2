/*
 * Checks SHA-256 digests of files against known values, the openssl tool and one another. Files
 * are hashed singly with sha256OfFile or as a list with sha256OfFiles, which must give the same
 * digest or error for a path as hashing it alone, at the same position. What cannot be hashed is
 * reported in its own result and does not disturb its neighbours. Pipes and devices are refused
 * rather than read, as they might never end.
 */
#include "platform/files/FileDigest.h"
#include "platform/processes/ChildProcess.h"
#include "support/PatternedBytes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace tsh
{
namespace
{
    using namespace test;

    TEST (FileDigest, KnownDigestsOfFiles)
    {
        TempFolder folder;
        auto empty = folder.write ("empty", "");
        auto abc = folder.write ("abc", "abc");
        // The digest of no bytes at all is a proper SHA-256 value, so an empty file is a success
        // and not an error.
        EXPECT_EQ (sha256OfFile (empty).hex, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        EXPECT_EQ (sha256OfFile (abc).hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_EQ (sha256Hex ("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

        // A larger file against the openssl tool.
        std::string big;
        // Builds just over 3,000,000 bytes of text, "0,7919,15838," and so on. It is the same in
        // each run, and its changing content would show a block that was skipped, repeated or
        // taken out of order.
        for (long long i = 0; big.size() < 3'000'000; ++i)
            big += std::to_string (i * 7919) + ",";
        auto bigFile = folder.write ("big", big);
        auto tool = runProcess ({"/usr/bin/openssl", {"dgst", "-sha256", "-r", bigFile.string()}, true});
        ASSERT_TRUE (tool.succeeded());
        // With -r the tool prints the digest first and the file name after it. 32 bytes in hex are
        // 64 characters, so the name is cut off.
        EXPECT_EQ (sha256OfFile (bigFile).hex, tool.output.substr (0, 64));
    }

    TEST (FileDigest, OnlyRegularFilesAreReadAndNothingIsWaitedFor)
    {
        // A pipe with no writer would hold a blocking open for ever, and /dev/zero never ends: both
        // are refused at once, alone and among files hashed together.
        TempFolder folder;
        auto fifo = folder / "fifo";
        ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
        auto zero = folder / "zero";
        // The link is an ordinary entry in the folder, but what it leads to is a device. The
        // refusal thus has to rest on the opened target, not on the path's looks.
        std::filesystem::create_symlink ("/dev/zero", zero);
        auto abc = folder.write ("abc", "abc");

        for (const auto& refused : {fifo, zero})
        {
            auto digest = sha256OfFile (refused);
            EXPECT_FALSE (digest.ok()) << refused;
            EXPECT_EQ (digest.error, std::make_error_code (std::errc::invalid_argument)) << refused;
        }

        // Refused and readable paths alternate, and abc is there twice: a repeated path must get
        // its digest at both positions.
        const std::vector<std::filesystem::path> together{fifo, abc, zero, abc};
        auto digests = sha256OfFiles (together);
        ASSERT_EQ (digests.size(), 4u);
        EXPECT_FALSE (digests[0].ok());
        EXPECT_EQ (digests[1].hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_FALSE (digests[2].ok());
        EXPECT_EQ (digests[3].hex, digests[1].hex);
    }

    TEST (FileDigest, ManyFilesAtOnceGiveEachFilesOwnAnswerInOrder)
    {
        TempFolder folder;
        std::vector<std::filesystem::path> files;
        // The sizes run from nothing to several megabytes, with 1 << 20 both exactly and exceeded
        // by 17, so that short and long files are hashed side by side and may finish in another
        // order than they were given.
        for (size_t size : {0, 3, (1 << 20) + 17, 2'500'000, 64, 5'000'001, 1 << 20})
            files.push_back (
                folder.write ("f" + std::to_string (files.size()), patternedBytes (size, static_cast<unsigned> (size))));
        files.insert (files.begin() + 2, folder / "missing");
        // The second insertion counts positions after the first, giving f0, f1, missing, f2, f3,
        // the folder, f4, f5, f6. Hence the errors expected at 2 and 5 below.
        files.insert (files.begin() + 5, folder.path());

        const auto digests = sha256OfFiles (files);
        ASSERT_EQ (digests.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i)
        {
            const auto alone = sha256OfFile (files[i]);
            EXPECT_EQ (digests[i].hex, alone.hex) << files[i];
            EXPECT_EQ (digests[i].error, alone.error) << files[i];
        }
        EXPECT_EQ (digests[2].error, std::make_error_code (std::errc::no_such_file_or_directory));
        EXPECT_EQ (digests[5].error, std::make_error_code (std::errc::is_a_directory));
        EXPECT_TRUE (sha256OfFiles ({}).empty());
    }

    TEST (FileDigest, UnreadableFilesGiveTheirError)
    {
        TempFolder folder;
        auto missing = sha256OfFile (folder / "missing");
        EXPECT_FALSE (missing.ok());
        EXPECT_EQ (missing.error, std::make_error_code (std::errc::no_such_file_or_directory));

        // A directory has an error of its own, distinct from the invalid_argument that pipes and
        // devices give.
        auto directory = sha256OfFile (folder.path());
        EXPECT_FALSE (directory.ok());
        EXPECT_EQ (directory.error, std::make_error_code (std::errc::is_a_directory));
    }
} // namespace
} // namespace tsh
