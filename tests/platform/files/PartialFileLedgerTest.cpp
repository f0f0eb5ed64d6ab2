/*
 * Checks that hidden partial files left by a killed run are cleaned up by the next one. While a
 * PartialFileLedger exists, a PartialFile being written has an entry in the ledger's folder, which
 * goes when the file is committed or dropped. A kill leaves both behind, and constructing a ledger
 * on the same folder then removes them. The remaining tests fix the limits of that removal: it
 * goes by name and kind of file, so that an entry cannot cost the user another file.
 */
#include "platform/files/PartialFileLedger.h"
#include "platform/files/PartialFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace tsh
{
namespace
{
    namespace fs = std::filesystem;

    std::vector<std::string> hiddenFiles (const test::TempFolder& folder)
    {
        std::vector<std::string> names;
        for (const auto& name : folder.entries())
            if (PartialFileLedger::isPartialName (name))
                names.push_back (name);
        return names;
    }

    /** A run that starts writing a file beside the destination and is killed before it ends. */
    void killedWhileWriting (const fs::path& ledger, const fs::path& destination)
    {
        auto child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            // Must exist before the partial file is begun: besides is not told of the ledger, yet
            // the file is to be entered in it.
            PartialFileLedger partials (ledger);
            auto file = PartialFile::besides (destination);
            // SIGKILL follows whether or not the file could be made, so the child never returns
            // into the test program. No destructor runs either, which is what leaves the hidden
            // file and its entry.
            if (file)
                file->write ("the first half");
            ::kill (::getpid(), SIGKILL);
        }
        int status = 0;
        // The child has to be gone before the ledger is opened again. A failed ASSERT here leaves
        // just this helper, so the caller checks for the leftovers itself.
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFSIGNALED (status));
    }

    TEST (PartialFileLedger, TheNextRunRemovesWhatAKilledRunWasWriting)
    {
        test::TempFolder ledger, downloads;
        killedWhileWriting (ledger.path(), downloads / "Kelp Hall.pkg");
        ASSERT_EQ (hiddenFiles (downloads).size(), 1u) << "the kill left its hidden file";
        ASSERT_EQ (ledger.entries().size(), 1u);

        // The clean-up happens in the constructor; no further call is needed.
        PartialFileLedger next (ledger.path());
        EXPECT_TRUE (downloads.entries().empty());
        EXPECT_TRUE (ledger.entries().empty());
    }

    TEST (PartialFileLedger, FilesThatEndedLeaveNoEntry)
    {
        test::TempFolder ledger, downloads;
        PartialFileLedger partials (ledger.path());
        {
            auto whole = PartialFile::besides (downloads / "whole.pkg");
            ASSERT_TRUE (whole);
            ASSERT_TRUE (whole->write ("bytes"));
            // Never committed: leaving the scope discards its hidden file along with the entry,
            // while whole.pkg stays under its final name.
            auto dropped = PartialFile::besides (downloads / "dropped.pkg");
            ASSERT_TRUE (dropped);
            EXPECT_EQ (ledger.entries().size(), 2u);
            ASSERT_TRUE (whole->commit());
        }
        EXPECT_TRUE (ledger.entries().empty());
        EXPECT_EQ (downloads.entries(), std::vector<std::string>{"whole.pkg"});
    }

    TEST (PartialFileLedger, RemovesOnlyRegularFilesOfAHiddenPartialName)
    {
        test::TempFolder ledger, home;
        auto kept = home.write ("notes.txt", "mine");
        auto keptHidden = home.write (".notes.txt.part-x", "mine");
        auto target = home.write ("target", "mine");
        fs::create_symlink (target, home / ".link.pkg.part-7");
        fs::create_directory (home / ".folder.pkg.part-8");
        home.write (".relative.pkg.part-9", "mine");
        struct Entry
        {
            const char* name;
            fs::path pointsTo;
        };
        // An entry is a symbolic link to the file being written. Each of these fails one
        // condition: a name that is not hidden, a suffix that is not a number, a link, a folder,
        // and a target given as a relative path, although its name would qualify.
        for (const auto& entry :
             {Entry{"entry-1", kept}, Entry{"entry-2", keptHidden}, Entry{"entry-3", home / ".link.pkg.part-7"},
              Entry{"entry-4", home / ".folder.pkg.part-8"}, Entry{"entry-5", ".relative.pkg.part-9"}})
            fs::create_symlink (entry.pointsTo, ledger / entry.name);

        PartialFileLedger next (ledger.path());
        // Entries are cleared even when their target is left alone, so they are not met again by
        // each later run.
        EXPECT_TRUE (ledger.entries().empty());
        EXPECT_EQ (home.entries(), (std::vector<std::string>{".folder.pkg.part-8", ".link.pkg.part-7", ".notes.txt.part-x",
                                                             ".relative.pkg.part-9", "notes.txt", "target"}));
    }

    TEST (PartialFileLedger, PartialNames)
    {
        struct Case
        {
            const char* name;
            bool partial;
        };
        // A partial name is a dot, a name of at least one character, ".part-" and then digits up
        // to the end. ".part-1" lacks the name, ".a.part-" the digits, and ".a.part-1x" goes on
        // after them.
        for (auto [name, partial] :
             {Case{".Kelp Hall.pkg.part-123", true}, Case{".a.part-0", true}, Case{"Kelp Hall.pkg.part-1", false},
              Case{".part-1", false}, Case{".a.part-", false}, Case{".a.part-1x", false}, Case{".a.pkg", false}})
            EXPECT_EQ (PartialFileLedger::isPartialName (name), partial) << name;
    }
} // namespace
} // namespace tsh
