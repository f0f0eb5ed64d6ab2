/*
 * Starts the built program as a child process and checks its exit status, what it prints and that
 * it leaves no file behind. Each case gives the arguments and the two display variables. The test
 * points the home and XDG folders into an empty temporary folder, runs the program to its end and
 * compares the results. The environment has to be set before the start, because the child takes it
 * over at that moment.
 */
#include "platform/processes/ChildProcess.h"
#include "support/EnvironmentChange.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace tsh
{
namespace
{
    using namespace test;

    std::filesystem::path program()
    {
        // The link names the running test's own executable, so the program is looked for beside it
        // whatever the working directory is. /proc makes this Linux only.
        return std::filesystem::read_symlink ("/proc/self/exe").parent_path() / "tindle-sounds-hub";
    }

    /** Standard error without the version banner JUCE's debug builds print as they load. */
    std::string withoutDebugBanner (std::string errors)
    {
        // Only the first line goes. If there is no line end, find gives npos, adding 1 wraps to 0,
        // and nothing is erased.
        if (errors.starts_with ("JUCE v"))
            errors.erase (0, errors.find ('\n') + 1);
        return errors;
    }

    struct Start
    {
        const char* why;
        std::vector<std::string> arguments;
        // Without a value the variable is to be absent from the child's environment, which is not
        // the same as an empty one.
        std::optional<std::string> display, wayland;
        int exitStatus;
        const char* standardOutputStart; // what standard output begins with, or nullptr for nothing
        const char* errorsContain;       // what standard error says, or nullptr for nothing
    };

    class ProgramStart : public testing::TestWithParam<Start>
    {
    };

    TEST_P (ProgramStart, AnswersOnTheTerminalAndWritesNoFile)
    {
        const auto& start = GetParam();
        TempFolder home;
        EnvironmentChange homeChange ("HOME", home.path().string());
        EnvironmentChange config ("XDG_CONFIG_HOME", (home / "config").string());
        EnvironmentChange data ("XDG_DATA_HOME", (home / "data").string());
        EnvironmentChange cache ("XDG_CACHE_HOME", (home / "cache").string());
        EnvironmentChange display ("DISPLAY", start.display);
        EnvironmentChange wayland ("WAYLAND_DISPLAY", start.wayland);

        const auto result = runProcess ({program().string(), start.arguments, true, true});
        ASSERT_TRUE (result.launched()) << start.why;
        EXPECT_EQ (result.exitStatus, start.exitStatus) << start.why << "\n" << result.errors;
        if (start.standardOutputStart != nullptr)
        {
            EXPECT_TRUE (result.output.starts_with (start.standardOutputStart)) << start.why << ": " << result.output;
        }
        else
        {
            EXPECT_EQ (result.output, "") << start.why;
        }
        const auto errors = withoutDebugBanner (result.errors);
        if (start.errorsContain != nullptr)
        {
            EXPECT_NE (errors.find (start.errorsContain), std::string::npos) << start.why << ": " << errors;
        }
        else
        {
            EXPECT_EQ (errors, "") << start.why;
        }
        // Status 2 is left out because the usage follows its message, which makes more than one
        // line.
        if (start.exitStatus == 1)
        {
            EXPECT_EQ (std::count (errors.begin(), errors.end(), '\n'), 1) << start.why << ": one line says why";
        }
        EXPECT_EQ (home.entries(), std::vector<std::string>{}) << start.why << ": nothing is written before a window opens";
    }

    // The stray argument comes with a display that does not answer and still expects status 2, not
    // 1: arguments are judged before the display is tried.
    INSTANTIATE_TEST_SUITE_P (
        CommandLines, ProgramStart,
        testing::Values (
            Start{"no display at all", {}, std::nullopt, std::nullopt, 1, nullptr, "no display (set DISPLAY or WAYLAND_DISPLAY)"},
            Start{"Wayland without XWayland", {}, std::nullopt, "wayland-0", 1, nullptr, "DISPLAY is not"},
            Start{"a display that does not answer", {}, ":9876", std::nullopt, 1, nullptr, "DISPLAY=:9876 does not answer"},
            Start{"an unknown option",
                  {"--bogus"},
                  std::nullopt,
                  std::nullopt,
                  2,
                  nullptr,
                  "unrecognized option '--bogus'\nUsage: tindle-sounds-hub"},
            Start{"an argument that is no option",
                  {"file.pkg"},
                  ":9876",
                  std::nullopt,
                  2,
                  nullptr,
                  "unexpected argument 'file.pkg'"},
            Start{"help without a display", {"--help"}, std::nullopt, std::nullopt, 0, "Usage: tindle-sounds-hub", nullptr},
            Start{"the version without a display", {"--version"}, std::nullopt, std::nullopt, 0, "tindle-sounds-hub ", nullptr}));
} // namespace
} // namespace tsh
