// The real program launched twice on a screen of its own with a window manager (openbox): the
// second launch brings the first one's window forward and ends, opening none; after the first was
// killed, a launch starts as usual.
#include "support/PrivateSessionBus.h"
#include "support/TempFolder.h"
#include "support/app/PrivateDesktop.h"
#include "support/app/ProgramLaunch.h"
#include "support/app/XInput.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tsh
{
namespace
{
    using namespace test;
    using namespace std::chrono_literals;

    constexpr auto title = "^Tindle Sounds Hub$";

    std::vector<std::string> windows (const std::vector<std::string>& criteria)
    {
        std::vector<std::string> command{"xdotool", "search", "--onlyvisible"};
        command.insert (command.end(), criteria.begin(), criteria.end());
        std::istringstream found (x11Query (command));
        std::vector<std::string> ids;
        for (std::string id; found >> id;)
            ids.push_back (id);
        return ids;
    }

    /** The window's id as xprop prints it. */
    std::string hex (const std::string& id)
    {
        std::ostringstream text;
        text << "0x" << std::hex << std::stoul (id);
        return text.str();
    }

    struct OneInstance : testing::Test
    {
        // First: the screen must exist before anything is launched on it.
        PrivateDesktop desktop;
        TempFolder folder;
        std::vector<std::string> environment;
        std::optional<LineReadingProcess> activeWindow;

        void SetUp() override
        {
            ASSERT_TRUE (desktop.problem().empty()) << desktop.problem();
            // A home of its own, and no session bus: the lock and its socket are all there is.
            environment = newUserEnvironment (folder.path());
            // Every change of the active window, as openbox sets it.
            activeWindow.emplace ("/usr/bin/xprop", std::vector<std::string>{"-root", "-spy", "_NET_ACTIVE_WINDOW"});
        }

        /** The launch's main window, once it is shown. */
        std::string windowOf (const Launch& launch)
        {
            std::istringstream found (x11Query ({"timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                                 std::to_string (launch.pid()), "--name", title}));
            std::string id;
            found >> id;
            return id;
        }

        /** Waits until the window manager makes a window active that passes the test. */
        bool becomesActive (const std::function<bool (const std::string& line)>& test)
        {
            for (auto line = activeWindow->nextLine (30s); line; line = activeWindow->nextLine (30s))
                if (test (*line))
                    return true;
            return false;
        }

        bool becomesActive (const std::string& window)
        {
            return becomesActive ([&] (const std::string& line) { return line.ends_with ("# " + hex (window)); });
        }
    };

    struct Hiding
    {
        const char* name;
        // Puts another window over the program's, or takes the program's off the screen.
        std::function<void (OneInstance&, const std::string& window)> hide;
    };

    TEST_F (OneInstance, ASecondLaunchRaisesTheFirstWindowAndEnds)
    {
        Launch first (TSH_PROGRAM, environment);
        const auto window = windowOf (first);
        ASSERT_FALSE (window.empty()) << first.errorText();
        ASSERT_TRUE (becomesActive (window));

        const std::vector<Hiding> hidings{
            {"minimised",
             [] (OneInstance&, const std::string& id) {
                 x11Query ({"xdotool", "windowminimize", "--sync", id});
             }},
            {"covered by another window",
             [] (OneInstance& test, const std::string& id)
             {
                 // The cover ends with the screen; its window takes the focus from the program's.
                 x11Query ({"sh", "-c", "xmessage -geometry 1200x850+0+0 cover >/dev/null 2>&1 &"});
                 EXPECT_TRUE (test.becomesActive (
                     [&] (const std::string& line)
                     { return line.find ("window id") != std::string::npos && ! line.ends_with ("# " + hex (id)); }));
             }},
        };
        for (const auto& hiding : hidings)
        {
            SCOPED_TRACE (hiding.name);
            hiding.hide (*this, window);

            Launch second (TSH_PROGRAM, environment);
            EXPECT_EQ (second.exitStatus (30s), 0);
            const auto errors = second.errorText();
            EXPECT_EQ (errors.find ("already running"), std::string::npos) << "the first was reached: " << errors;
            EXPECT_TRUE (becomesActive (window)) << "the first window is active again";

            EXPECT_EQ (windows ({"--name", title}), std::vector<std::string>{window}) << "no second window";
            const auto state = x11Query ({"xprop", "-id", window, "_NET_WM_STATE"});
            EXPECT_EQ (state.find ("_NET_WM_STATE_HIDDEN"), std::string::npos) << state;
            const auto stacking = x11Query ({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
            EXPECT_TRUE (stacking.ends_with (hex (window) + "\n")) << "on top: " << stacking;
        }
    }

    TEST_F (OneInstance, AFirstLaunchThatCannotBeReachedIsStillTheOnlyOne)
    {
        Launch first (TSH_PROGRAM, environment);
        const auto window = windowOf (first);
        ASSERT_FALSE (window.empty()) << first.errorText();
        for (const auto& entry : std::filesystem::directory_iterator (folder / "runtime" / "tindle-sounds-hub"))
            if (entry.path().extension() == ".socket")
                std::filesystem::remove (entry.path());

        Launch second (TSH_PROGRAM, environment);
        EXPECT_EQ (second.exitStatus (30s), 0);
        // The last line: a debug build of JUCE prints its banner first.
        const auto errors = second.errorText();
        const std::string line = "Tindle Sounds Hub is already running.\n";
        EXPECT_TRUE (errors == line || errors.ends_with ("\n" + line)) << errors;
        EXPECT_EQ (windows ({"--name", title}), std::vector<std::string>{window});
    }

    TEST_F (OneInstance, ALaunchAfterTheFirstWasKilledStartsAsUsual)
    {
        {
            Launch first (TSH_PROGRAM, environment);
            ASSERT_FALSE (windowOf (first).empty()) << first.errorText();
            first.end (SIGKILL);
        }
        Launch next (TSH_PROGRAM, environment);
        EXPECT_FALSE (windowOf (next).empty()) << next.errorText();
        EXPECT_EQ (next.exitStatus (0ms), std::nullopt) << "it runs";
        Launch another (TSH_PROGRAM, environment);
        EXPECT_EQ (another.exitStatus (30s), 0) << "the new one holds the lock";
    }
} // namespace
} // namespace tsh
