/*
 * Tests that a file written piece by piece gets its final name only at commit, on file systems
 * that allow different ways of naming it, and that a failed commit leaves nothing behind. The C
 * functions defined here serve the whole process: each looks at one global error number and, while
 * that is zero, passes the call to the real function. The fixture sets the rename and link errors
 * around each parameterised test, and the last test sets the sync and close errors around the
 * commit alone. All must return to zero, since later calls go through the same functions.
 */
#include "platform/files/PartialFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

// This executable stands in for the C library's renameat2, link, fsync and close, so that a test
// can refuse them as file systems do (NFS and FUSE refuse RENAME_NOREPLACE with EINVAL; FAT
// refuses links; NFS reports a write that failed on the server only at fsync or close).
namespace
{
int refusedRenameError = 0;
int refusedLinkError = 0;
int failedSyncError = 0;
int failedCloseError = 0;

template <typename Function>
Function next (const char* name)
{
    return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
}
} // namespace

extern "C" int renameat2 (int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    // Only an exclusive rename is refused. A rename without the flag still goes through, as it
    // does on the file systems imitated.
    if (refusedRenameError != 0 && (flags & RENAME_NOREPLACE) != 0)
    {
        errno = refusedRenameError;
        return -1;
    }
    static const auto real = next<int (*) (int, const char*, int, const char*, unsigned int)> ("renameat2");
    return real (fromFolder, from, toFolder, to, flags);
}

extern "C" int link (const char* from, const char* to) noexcept
{
    if (refusedLinkError != 0)
    {
        errno = refusedLinkError;
        return -1;
    }
    static const auto real = next<int (*) (const char*, const char*)> ("link");
    return real (from, to);
}

extern "C" int fsync (int fd)
{
    if (failedSyncError != 0)
    {
        errno = failedSyncError;
        return -1;
    }
    static const auto real = next<int (*) (int)> ("fsync");
    return real (fd);
}

extern "C" int close (int fd)
{
    static const auto real = next<int (*) (int)> ("close");
    const auto result = real (fd);
    if (failedCloseError != 0 && result == 0)
    {
        errno = failedCloseError; // closed all the same, as on NFS: only the error is told
        return -1;
    }
    return result;
}

namespace tsh
{
namespace
{
    using namespace test;

    // A file that cannot be opened gives an empty string, so comparing with non-empty bytes also
    // fails when the file is missing.
    std::string contentsOf (const std::filesystem::path& path)
    {
        std::ifstream in (path, std::ios::binary);
        return {std::istreambuf_iterator<char> (in), {}};
    }

    // Counts hidden names too, since a directory iterator skips only the dot and dot-dot entries.
    // That is how a leftover partial file shows up.
    size_t entriesIn (const std::filesystem::path& folder)
    {
        return static_cast<size_t> (std::distance (std::filesystem::directory_iterator (folder), {}));
    }

    struct FileSystem
    {
        const char* name;
        const char* what;
        int renameError, linkError;
    };

    class PartialFileCommit : public testing::TestWithParam<FileSystem>
    {
    protected:
        void SetUp() override
        {
            refusedRenameError = GetParam().renameError;
            refusedLinkError = GetParam().linkError;
        }
        // Runs even after a failed ASSERT, so the next test does not inherit a refusal.
        void TearDown() override { refusedRenameError = refusedLinkError = 0; }

        TempFolder folder;
    };

    TEST_P (PartialFileCommit, TheWholeFileTakesItsNameAndNothingElseIsLeft)
    {
        const auto destination = folder.path() / "Instrument.pkg";
        const std::string bytes (300000, 'k');
        {
            // The inner block destroys the PartialFile before the folder is counted, so its
            // clean-up is part of what is checked.
            auto file = PartialFile::besides (destination);
            ASSERT_TRUE (file.has_value());
            ASSERT_TRUE (file->write (bytes));
            EXPECT_FALSE (std::filesystem::exists (destination)) << "no final name before the commit";
            ASSERT_TRUE (file->commit()) << GetParam().what;
        }
        EXPECT_EQ (contentsOf (destination), bytes);
        EXPECT_EQ (entriesIn (folder.path()), 1u) << "the hidden file is gone";
    }

    TEST_P (PartialFileCommit, AFileAlreadyThereIsNeverReplaced)
    {
        const auto destination = folder.path() / "Instrument.pkg";
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and the file closed before the commit meets it.
        std::ofstream (destination) << "the user's own file";
        {
            auto file = PartialFile::besides (destination);
            ASSERT_TRUE (file.has_value());
            ASSERT_TRUE (file->write ("downloaded"));
            EXPECT_FALSE (file->commit()) << GetParam().what;
        }
        EXPECT_EQ (contentsOf (destination), "the user's own file");
        EXPECT_EQ (entriesIn (folder.path()), 1u) << "the hidden file went with its owner";
    }

    TEST (PartialFile, AWriteErrorToldAtSyncOrCloseLeavesNoFileBehind)
    {
        struct Case
        {
            const char* what;
            int syncError, closeError;
        };
        const std::vector<Case> cases{
            {"a write error told at fsync", EIO, 0},
            {"a full disk told at fsync", ENOSPC, 0},
            {"a write error told at close", 0, EIO},
            {"a quota passed, told at close", 0, EDQUOT},
        };
        for (const auto& c : cases)
        {
            TempFolder folder;
            const auto destination = folder.path() / "Instrument.pkg";
            {
                auto file = PartialFile::besides (destination);
                ASSERT_TRUE (file.has_value());
                ASSERT_TRUE (file->write ("downloaded, but not all of it reached the disk"));
                failedSyncError = c.syncError;
                failedCloseError = c.closeError;
                const auto committed = file->commit();
                failedSyncError = failedCloseError = 0;
                EXPECT_FALSE (committed) << c.what << ": never \"Saved\" for a file that may be short";
            }
            EXPECT_FALSE (std::filesystem::exists (destination)) << c.what;
            EXPECT_EQ (entriesIn (folder.path()), 0u) << c.what << ": the hidden file went with its owner";
        }
    }

    // Each row removes one more way to commit: Link loses the exclusive rename, Copy loses links
    // too. The lambda makes the row's name the test suffix, so names may hold only letters, digits
    // and underscores.
    INSTANTIATE_TEST_SUITE_P (FileSystems, PartialFileCommit,
                              testing::Values (FileSystem{"Rename", "an exclusive rename", 0, 0},
                                               FileSystem{"Link", "no exclusive rename (NFS, FUSE): a second link", EINVAL, 0},
                                               FileSystem{"Copy", "no exclusive rename, no links (FAT): an exclusive copy",
                                                          EINVAL, EPERM}),
                              [] (const testing::TestParamInfo<FileSystem>& param) { return std::string (param.param.name); });
} // namespace
} // namespace tsh
