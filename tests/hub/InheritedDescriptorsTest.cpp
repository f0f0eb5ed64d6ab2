// The real program launched with its web helper: the helper holds nothing of the program's but its
// own socket and the standard error, and WebKit's processes under it hold neither the program's
// descriptors nor the helper's socket, whatever the program has open without close-on-exec.
#include "support/ProcessList.h"
#include "support/TempFolder.h"
#include "support/app/PrivateDesktop.h"
#include "support/app/ProgramLaunch.h"

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <linux/kcmp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tsh
{
namespace
{
    using namespace test;
    using namespace std::chrono_literals;
    namespace fs = std::filesystem;

    /** Whether two descriptors, each of its process, are one open file (the same socket, pipe or opened file). */
    bool sameOpenFile (pid_t a, int fdA, pid_t b, int fdB)
    {
        return ::syscall (SYS_kcmp, a, b, KCMP_FILE, fdA, fdB) == 0;
    }

    std::vector<int> descriptorsOf (pid_t pid)
    {
        std::vector<int> numbers;
        std::error_code gone;
        for (const auto& entry : fs::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", gone))
            numbers.push_back (std::stoi (entry.path().filename().string()));
        return numbers;
    }

    std::string targetOf (pid_t pid, int fd)
    {
        std::error_code gone;
        return fs::read_symlink ("/proc/" + std::to_string (pid) + "/fd/" + std::to_string (fd), gone).string();
    }

    std::vector<ListedProcess> descendantsOf (pid_t pid)
    {
        std::vector<ListedProcess> found;
        for (const auto& child : childProcesses (pid))
        {
            found.push_back (child);
            for (const auto& further : descendantsOf (child.pid))
                found.push_back (further);
        }
        return found;
    }

    bool waitFor (const std::function<bool()>& ready, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (! ready())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for (20ms);
        }
        return true;
    }

    /** The program, started with a home of its own, its standard error in a file, and a pipe it did not open. */
    struct ProgramWithHelper : testing::Test
    {
        // A screen of its own, so that the program's window takes no focus from other tests' windows.
        PrivateDesktop desktop;
        TempFolder folder;
        int leaky[2] = {-1, -1};
        pid_t program = -1;

        void SetUp() override
        {
            ASSERT_TRUE (desktop.problem().empty()) << desktop.problem();
            // Without close-on-exec: the program inherits it, as it may hold one a library opened.
            ASSERT_EQ (::pipe (leaky), 0);
            auto environment = newUserEnvironment (folder.path());
            // A remembered session: its restore is what starts the helper at launch (signed out, none starts).
            fs::create_directories (folder / "home/.config/tindle-sounds-hub");
            std::ofstream (folder / "home/.config/tindle-sounds-hub/settings.json") << R"({"TindleHubRememberedSession": true})";
            std::vector<char*> envp;
            for (auto& entry : environment)
                envp.push_back (entry.data());
            envp.push_back (nullptr);

            const auto errors = (folder / "errors.txt").string();
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT, 0600);
            std::vector<char*> argv{const_cast<char*> (TSH_PROGRAM), nullptr};
            const auto failed = ::posix_spawn (&program, TSH_PROGRAM, &actions, nullptr, argv.data(), envp.data());
            posix_spawn_file_actions_destroy (&actions);
            ASSERT_EQ (failed, 0) << "the program did not start";
        }

        void TearDown() override
        {
            if (program > 0)
            {
                ::kill (program, SIGKILL);
                // Its helper ends when its socket closes, and WebKit's processes with the helper.
                int status = 0;
                ::waitpid (program, &status, 0);
            }
            ::close (leaky[0]);
            ::close (leaky[1]);
        }

        std::optional<ListedProcess> helper()
        {
            for (const auto& child : childProcesses (program))
                if (child.name == "tindle-hub-web")
                    return child;
            return std::nullopt;
        }

        /** WebKit's processes under the helper, once they have started their own programs. */
        std::vector<ListedProcess> webKitProcesses (pid_t helperPid)
        {
            std::vector<ListedProcess> found;
            for (const auto& process : descendantsOf (helperPid))
                if (process.name.starts_with ("WebKit"))
                    found.push_back (process);
            return found;
        }

        /** "PID NAME FD -> TARGET" for each descriptor of the process that is one of the program's, but the standard error. */
        std::vector<std::string> programsDescriptorsIn (const ListedProcess& process)
        {
            std::vector<std::string> shared;
            const auto ours = descriptorsOf (program);
            for (auto fd : descriptorsOf (process.pid))
                for (auto own : ours)
                    if (! (fd == STDERR_FILENO && own == STDERR_FILENO) && sameOpenFile (process.pid, fd, program, own))
                        shared.push_back (std::to_string (process.pid) + " " + process.name + " " + std::to_string (fd) + " -> " +
                                          targetOf (process.pid, fd));
            return shared;
        }
    };

    TEST_F (ProgramWithHelper, TheHelperAndWebKitsProcessesHoldNothingOfTheProgramsButTheirOwn)
    {
        ASSERT_TRUE (waitFor ([&] { return helper().has_value(); }, 60s)) << "the program started no web helper";
        const auto web = *helper();
        // The views the program prepares at launch start WebKit's web and network processes.
        ASSERT_TRUE (waitFor (
            [&]
            {
                const auto started = webKitProcesses (web.pid);
                return std::any_of (started.begin(), started.end(),
                                    [] (auto& p) { return p.name.starts_with ("WebKitWebProc"); }) &&
                       std::any_of (started.begin(), started.end(),
                                    [] (auto& p) { return p.name.starts_with ("WebKitNetwork"); });
            },
            60s))
            << "WebKit's processes did not start";

        // What the test is about: the program holds a descriptor it did not mark close-on-exec.
        const auto programsFds = descriptorsOf (program);
        EXPECT_TRUE (std::any_of (programsFds.begin(), programsFds.end(),
                                  [&] (int fd) { return sameOpenFile (program, fd, ::getpid(), leaky[0]); }))
            << "the program did not inherit the test's pipe";

        // The helper: its socket, the standard error, and what GTK and WebKit open; nothing else of the program's.
        EXPECT_EQ (programsDescriptorsIn (web), std::vector<std::string>{});

        // WebKit's processes: none of the program's, and of the helper's only standard streams
        // that are not a socket (the helper's socket to the program was its standard input and output).
        // (Only those that have started WebKit's programs: one between fork and exec still holds all.)
        for (const auto& process : webKitProcesses (web.pid))
        {
            SCOPED_TRACE (process.name);
            EXPECT_EQ (programsDescriptorsIn (process), std::vector<std::string>{});
            for (auto fd : descriptorsOf (process.pid))
                for (auto helperFd : descriptorsOf (web.pid))
                    if (sameOpenFile (process.pid, fd, web.pid, helperFd) &&
                        (fd > STDERR_FILENO || targetOf (web.pid, helperFd).starts_with ("socket:")))
                        ADD_FAILURE() << process.name << " holds the helper's " << helperFd << " -> "
                                      << targetOf (web.pid, helperFd) << " as its " << fd;
        }
    }
} // namespace
} // namespace tsh
