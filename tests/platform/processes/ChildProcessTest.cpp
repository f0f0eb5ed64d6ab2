/*
 * Runs real programs through runProcess and startDetachedProcess and checks what the caller gets
 * back. Small scripts handed to /bin/sh produce the exit statuses, signals, output and failed
 * writes, so each expected value can be read off the script text. The last test is built
 * differently: a Python script writes down its own open descriptors, and the test reads that list
 * from a file, since a detached program returns no output to compare.
 */
#include "platform/processes/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tsh
{
namespace
{
    using namespace test;

    TEST (ChildProcess, AFileSizeLimitStopsTheWriteNotTheProgram)
    {
        TempFolder folder;
        const auto file = (folder / "written").string();
        // After -c and the script, sh takes the next argument as $0, so the path reaches the
        // redirection without being pasted into the script text.
        ProcessRequest request{"/bin/sh", {"-c", "head -c 5000 /dev/zero > \"$0\"; echo \"head: $?\"", file}, true};
        request.largestFileWritten = 1000;
        auto limited = runProcess (request);
        ASSERT_TRUE (limited.launched());
        // The part within the limit stays on disk: 1000 of the 5000 bytes.
        EXPECT_EQ (std::filesystem::file_size (file), 1000u);
        EXPECT_NE (limited.output, "head: 0\n"); // the write failed, and the tool said so
        // The status is that of echo, the last command, so it is 0 although head failed.
        EXPECT_EQ (limited.exitStatus, 0);       // no signal ended the shell

        // The limit is inclusive: a file of exactly 5000 bytes passes. The redirection empties the
        // file first, so the 1000 bytes left from the first run don't count.
        request.largestFileWritten = 5000;
        EXPECT_EQ (runProcess (request).output, "head: 0\n");
        EXPECT_EQ (std::filesystem::file_size (file), 5000u);

        // The request still carries its limit here, so a missing program must be reported as a
        // launch error on that path too.
        request.program = "/no/such/tool";
        EXPECT_EQ (runProcess (request).launchError, std::make_error_code (std::errc::no_such_file_or_directory));
    }

    TEST (ChildProcess, ArgumentsReachTheProgramUnchangedWithoutAShell)
    {
        // A shell parsing these would split, substitute, end the command, expand the star or lose
        // the empty one.
        const std::vector<std::string> arguments{"plain", "two words", "$(touch /tmp/never)", "; rm -rf /", "*", ""};
        // The trailing "sh" fills $0, so "$@" starts at the first tested argument. printf repeats
        // its format for each argument, giving one line apiece.
        std::vector<std::string> argv{"-c", "printf '%s\\n' \"$@\"; echo oops >&2; exit 3", "sh"};
        argv.insert (argv.end(), arguments.begin(), arguments.end());

        auto result = runProcess ({"/bin/sh", argv, true, true});
        ASSERT_TRUE (result.launched());
        EXPECT_EQ (result.exitStatus, 3);
        EXPECT_FALSE (result.succeeded());
        // Six arguments make six newlines; the empty last one is the second newline at the end.
        EXPECT_EQ (result.output, "plain\ntwo words\n$(touch /tmp/never)\n; rm -rf /\n*\n\n");
        EXPECT_EQ (result.errors, "oops\n");
    }

    TEST (ChildProcess, ExitStatusSignalsLaunchErrorsAndLargeOutput)
    {
        EXPECT_EQ (runProcess ({"/bin/true", {}}).exitStatus, 0);
        EXPECT_TRUE (runProcess ({"/bin/true", {}}).succeeded());
        EXPECT_EQ (runProcess ({"/bin/false", {}}).exitStatus, 1);

        // $$ is the shell's own process id, so the shell itself dies of the signal. The status is
        // then empty rather than a number, which keeps it apart from an ordinary exit.
        auto killed = runProcess ({"/bin/sh", {"-c", "kill -TERM $$"}});
        EXPECT_EQ (killed.exitStatus, std::nullopt);
        EXPECT_EQ (killed.signal, SIGTERM);

        auto missing = runProcess ({"/no/such/tool", {}});
        EXPECT_FALSE (missing.launched());
        EXPECT_EQ (missing.launchError, std::make_error_code (std::errc::no_such_file_or_directory));

        // Not looked up on PATH: a bare name is not a program.
        EXPECT_FALSE (runProcess ({"true", {}}).launched());

        // Both streams at once, more than a pipe holds, must not stall either side.
        auto loud = runProcess ({"/bin/sh", {"-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2"}, true, true});
        // Reading errors to their end before output would leave the first head blocked on a full
        // pipe.
        EXPECT_EQ (loud.output.size(), 300'000u);
        EXPECT_EQ (loud.errors.size(), 200'000u);

        // Standard input is empty, so a tool that asks a question gets no answer and goes on.
        auto asks = runProcess ({"/bin/sh", {"-c", "read answer; echo \"[$answer]\""}, true});
        // At end of file read leaves the variable empty, and the brackets make that visible.
        EXPECT_EQ (asks.output, "[]\n");
    }

    /** Writes, into the file it is given, "NUMBER TARGET" for each descriptor it started with. */
    constexpr const char* descriptorLister = R"(import os, sys
with open(sys.argv[1] + ".part", "w") as out:
    for name in sorted(os.listdir("/proc/self/fd"), key=int):
        if int(name) != out.fileno():
            try:
                out.write(name + " " + os.readlink("/proc/self/fd/" + name) + "\n")
            except OSError:
                pass  # the listing's own descriptor, closed by now
os.rename(sys.argv[1] + ".part", sys.argv[1])
)";

    /** A pipe opened without close-on-exec, as a library of the program may leave one. */
    struct LeakyPipe
    {
        int ends[2] = {-1, -1};
        // Plain pipe() sets no close-on-exec flag, so both ends would survive into a started
        // program unless the starter closes them.
        LeakyPipe() { EXPECT_EQ (::pipe (ends), 0); }
        ~LeakyPipe()
        {
            ::close (ends[0]);
            ::close (ends[1]);
        }
    };

    // One way of starting a program. The name labels failures and also names the listing file, so
    // it must differ between entries.
    struct Start
    {
        const char* name;
        std::function<void (const std::vector<std::string>& command)> run;
    };

    TEST (ChildProcess, StartedProgramsInheritOnlyTheStandardStreams)
    {
        TempFolder folder;
        const auto lister = folder / "lister.py";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before Python opens it.
        std::ofstream (lister) << descriptorLister;
        LeakyPipe leaky;
        // Checks the test's own premise: with the flag set, the pipe would vanish at exec and
        // prove nothing about the starter.
        ASSERT_EQ (::fcntl (leaky.ends[0], F_GETFD) & FD_CLOEXEC, 0);

        const std::vector<Start> starts{
            {"a tool",
             [] (const std::vector<std::string>& command) {
                 EXPECT_TRUE (runProcess ({command[0], {command.begin() + 1, command.end()}, true, true}).succeeded());
             }},
            {"a tool that may write no large file",
             [] (const std::vector<std::string>& command)
             {
                 ProcessRequest request{command[0], {command.begin() + 1, command.end()}, true, true};
                 // 1 MiB is far more than the listing needs, so the limit is in force but not
                 // reached.
                 request.largestFileWritten = 1 << 20;
                 EXPECT_TRUE (runProcess (request).succeeded());
             }},
            {"a detached hand-off",
             [] (const std::vector<std::string>& command) {
                 EXPECT_FALSE (startDetachedProcess (command[0], {command.begin() + 1, command.end()}));
             }},
        };
        for (const auto& start : starts)
        {
            SCOPED_TRACE (start.name);
            const auto listed = folder / (std::string (start.name) + ".txt");
            start.run ({"/usr/bin/python3", lister.string(), listed.string()});
            // A detached program runs on after the start: its list is complete once renamed into place.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
            // The two waited-for starts normally pass at the first check. If the time runs out,
            // the list stays empty and the comparison below fails.
            while (! std::filesystem::exists (listed) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            std::ifstream in (listed);
            std::vector<std::string> descriptors;
            std::string listing;
            for (std::string number, target; in >> number >> target;)
            {
                // Only the numbers are compared, because targets differ between runs; they go into
                // the failure message to show what was inherited.
                descriptors.push_back (number);
                listing += number + " -> " + target + "\n";
            }
            EXPECT_EQ (descriptors, (std::vector<std::string>{"0", "1", "2"})) << listing;
        }
    }
} // namespace
} // namespace tsh
