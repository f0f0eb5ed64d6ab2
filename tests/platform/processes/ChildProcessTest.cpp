#include "platform/processes/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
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
        ProcessRequest request{"/bin/sh", {"-c", "head -c 5000 /dev/zero > \"$0\"; echo \"head: $?\"", file}, true};
        request.largestFileWritten = 1000;
        auto limited = runProcess (request);
        ASSERT_TRUE (limited.launched());
        EXPECT_EQ (std::filesystem::file_size (file), 1000u);
        EXPECT_NE (limited.output, "head: 0\n"); // the write failed, and the tool said so
        EXPECT_EQ (limited.exitStatus, 0);       // no signal ended the shell

        request.largestFileWritten = 5000;
        EXPECT_EQ (runProcess (request).output, "head: 0\n");
        EXPECT_EQ (std::filesystem::file_size (file), 5000u);

        request.program = "/no/such/tool";
        EXPECT_EQ (runProcess (request).launchError, std::make_error_code (std::errc::no_such_file_or_directory));
    }

    TEST (ChildProcess, ArgumentsReachTheProgramUnchangedWithoutAShell)
    {
        const std::vector<std::string> arguments{"plain", "two words", "$(touch /tmp/never)", "; rm -rf /", "*", ""};
        std::vector<std::string> argv{"-c", "printf '%s\\n' \"$@\"; echo oops >&2; exit 3", "sh"};
        argv.insert (argv.end(), arguments.begin(), arguments.end());

        auto result = runProcess ({"/bin/sh", argv, true, true});
        ASSERT_TRUE (result.launched());
        EXPECT_EQ (result.exitStatus, 3);
        EXPECT_FALSE (result.succeeded());
        EXPECT_EQ (result.output, "plain\ntwo words\n$(touch /tmp/never)\n; rm -rf /\n*\n\n");
        EXPECT_EQ (result.errors, "oops\n");
    }

    TEST (ChildProcess, ExitStatusSignalsLaunchErrorsAndLargeOutput)
    {
        EXPECT_EQ (runProcess ({"/bin/true", {}}).exitStatus, 0);
        EXPECT_TRUE (runProcess ({"/bin/true", {}}).succeeded());
        EXPECT_EQ (runProcess ({"/bin/false", {}}).exitStatus, 1);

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
        EXPECT_EQ (loud.output.size(), 300'000u);
        EXPECT_EQ (loud.errors.size(), 200'000u);

        // Standard input is empty, so a tool that asks a question gets no answer and goes on.
        auto asks = runProcess ({"/bin/sh", {"-c", "read answer; echo \"[$answer]\""}, true});
        EXPECT_EQ (asks.output, "[]\n");
    }
} // namespace
} // namespace tsh
