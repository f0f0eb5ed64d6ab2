// The real program launched as a new user would on screens of the test's own under a real window
// manager (openbox): whatever scale the desktop asks for and whatever a panel keeps for itself,
// the window opens wholly inside the work area the manager publishes, title bar included, and the
// size limits it gives the manager neither exceed that area nor fall below the design's minimum.
#include "hub/MainWindow.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "support/app/PrivateDesktop.h"
#include "support/app/ProgramLaunch.h"
#include "support/app/XInput.h"
#include "ui/library/LibraryScreen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

extern char** environ;

namespace tsh
{
namespace
{
    using namespace test;
    using namespace std::chrono_literals;

    /** The numbers of a property as xprop prints them ("NAME(TYPE) = 1, 2, 3"); empty when it is not set. */
    std::vector<int> numbers (const std::string& text)
    {
        std::vector<int> found;
        const auto equals = text.find ('=');
        if (equals == std::string::npos)
            return found;
        const std::regex number ("-?\\d+");
        const auto values = text.substr (equals + 1);
        for (auto it = std::sregex_iterator (values.begin(), values.end(), number); it != std::sregex_iterator(); ++it)
            found.push_back (std::stoi (it->str()));
        return found;
    }

    std::vector<int> rootProperty (const char* name)
    {
        return numbers (x11Query ({"xprop", "-root", name}));
    }

    /** What openbox publishes as the first desktop's work area. */
    juce::Rectangle<int> publishedWorkArea()
    {
        const auto area = rootProperty ("_NET_WORKAREA");
        return area.size() >= 4 ? juce::Rectangle<int> (area[0], area[1], area[2], area[3]) : juce::Rectangle<int>();
    }

    /** A window's client area as the X server has it. */
    juce::Rectangle<int> clientArea (const std::string& window)
    {
        const auto text = x11Query ({"xwininfo", "-id", window});
        auto value = [&] (const char* name)
        {
            std::smatch found;
            return std::regex_search (text, found, std::regex (std::string (name) + ":\\s+(-?\\d+)")) ? std::stoi (found[1]) : -1;
        };
        return {value ("Absolute upper-left X"), value ("Absolute upper-left Y"), value ("Width"), value ("Height")};
    }

    /** The smallest and largest client size the window asks the manager for, as xprop prints WM_NORMAL_HINTS. */
    struct SizeHints
    {
        juce::Point<int> minimum, maximum;
    };

    SizeHints sizeHints (const std::string& window)
    {
        const auto text = x11Query ({"xprop", "-id", window, "WM_NORMAL_HINTS"});
        auto size = [&] (const char* which)
        {
            std::smatch found;
            if (! std::regex_search (text, found, std::regex (std::string (which) + " size: (\\d+) by (\\d+)")))
                return juce::Point<int> (-1, -1);
            return juce::Point<int> (std::stoi (found[1]), std::stoi (found[2]));
        };
        return {size ("minimum"), size ("maximum")};
    }

    struct Screen
    {
        const char* name;
        std::string size;
        /** Set in the program's environment. */
        std::vector<std::string> environment;
        /** GNOME's scaling factor in GSettings' keyfile backend; 0: none written. */
        int gnomeScalingFactor;
        /** What a panel along the top keeps for itself, in the screen's pixels; 0: no panel. */
        int panelHeight;
        /** The scale the window is to be rendered at. */
        int scale;
    };

    void PrintTo (const Screen& screen, std::ostream* out)
    {
        *out << screen.name;
    }

    struct WindowOnScreens : testing::TestWithParam<Screen>
    {
        // First: the screen must exist before anything is launched on it.
        PrivateDesktop desktop{GetParam().size};
        TempFolder folder;
        std::vector<std::string> environment;

        void SetUp() override
        {
            ASSERT_TRUE (desktop.problem().empty()) << desktop.problem();
            // A new user: a home of its own, no session bus, the desktop's settings as the case says.
            environment = newUserEnvironment (folder.path(), {"GDK_", "GSETTINGS_"});
            environment.insert (environment.end(), GetParam().environment.begin(), GetParam().environment.end());

            if (const auto factor = GetParam().gnomeScalingFactor)
            {
                // Read by the program and by JUCE's own look at the desktop's scale (it runs gsettings).
                environment.emplace_back ("GSETTINGS_BACKEND=keyfile");
                const auto settings = folder / "home/.config/glib-2.0/settings";
                std::filesystem::create_directories (settings);
                std::ofstream (settings / "keyfile") << "[org/gnome/desktop/interface]\nscaling-factor=" << factor << "\n";
            }
            if (const auto height = GetParam().panelHeight)
            {
                ASSERT_NO_FATAL_FAILURE (addPanel (height));
            }
        }

        /** A window along the top that keeps a strut, as a desktop's panel does; it ends with the screen. */
        void addPanel (int height)
        {
            const auto width = std::stoi (GetParam().size);
            x11Query ({"sh", "-c",
                       "xmessage -name panel -geometry " + std::to_string (width) + "x" + std::to_string (height) +
                           "+0+0 panel >/dev/null 2>&1 &"});
            std::string panel;
            ASSERT_TRUE (pumpUntil (
                [&]
                {
                    std::istringstream (x11Query ({"xdotool", "search", "--onlyvisible", "--classname", "^panel$"})) >> panel;
                    return ! panel.empty();
                },
                30s));
            x11Query ({"xprop", "-id", panel, "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set", "_NET_WM_STRUT_PARTIAL",
                       "0,0," + std::to_string (height) + ",0,0,0,0,0,0," + std::to_string (width - 1) + ",0,0"});
            ASSERT_TRUE (pumpUntil ([&] { return publishedWorkArea().getY() == height; }, 30s))
                << "openbox publishes the panel's strut: " << publishedWorkArea().toString();
        }

        /** The program's window once it rests where it placed itself: it keeps its bounds in the settings file then. */
        std::string openedWindow (Launch& program)
        {
            std::string window;
            std::istringstream (x11Query ({"timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                           std::to_string (program.pid()), "--name", "^Tindle Sounds Hub$"})) >>
                window;
            const auto settings = folder / "home/.config/tindle-sounds-hub/settings.json";
            const auto rests = pumpUntil (
                [&]
                {
                    std::ifstream file (settings);
                    const std::string text{std::istreambuf_iterator<char> (file), {}};
                    return text.find ("window.bounds") != std::string::npos;
                },
                30s);
            EXPECT_TRUE (rests) << "the window's bounds were kept";
            return window;
        }
    };

    TEST_P (WindowOnScreens, TheWindowLiesWhollyInsideTheWorkAreaAtNoLessThanItsMinimum)
    {
        const auto& screen = GetParam();
        Launch program (TSH_PROGRAM, environment);
        const auto window = openedWindow (program);
        ASSERT_FALSE (window.empty()) << program.errorText();

        const auto work = publishedWorkArea();
        const auto extents = numbers (x11Query ({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}));
        ASSERT_EQ (extents.size(), 4u) << "framed by the manager";
        const juce::BorderSize<int> frame (extents[2], extents[0], extents[3], extents[1]);
        const auto client = clientArea (window);
        const auto outline = frame.addedTo (client);
        SCOPED_TRACE ("work area " + work.toString() + ", window " + client.toString() + ", frame " + outline.toString());

        EXPECT_TRUE (work.contains (outline)) << "wholly inside the work area";
        EXPECT_GE (outline.getY(), work.getY()) << "the title bar and its buttons below the panel";
        EXPECT_LE (outline.getRight(), work.getRight()) << "the close button on the screen";

        // The design's minimum for the content, in the window's units, at the scale it is rendered at.
        const auto minimumWidth = std::max<int> (MainWindow::minimumWidth, LibraryScreen::minimumWidth) * screen.scale;
        const auto minimumHeight = std::max<int> (MainWindow::minimumHeight, LibraryScreen::minimumHeight) * screen.scale;
        EXPECT_GE (client.getWidth(), minimumWidth);
        EXPECT_GE (client.getHeight(), minimumHeight);
        // The default content size where it fits, with the menu bar above it.
        if (MainWindow::initialWidth * screen.scale + frame.getLeftAndRight() <= work.getWidth())
        {
            EXPECT_EQ (client.getWidth(), MainWindow::initialWidth * screen.scale);
        }

        const auto hints = sizeHints (window);
        EXPECT_GE (hints.minimum.x, minimumWidth) << "the minimum the manager holds the window to";
        EXPECT_GE (hints.minimum.y, minimumHeight);
        EXPECT_LE (hints.minimum.x + frame.getLeftAndRight(), work.getWidth()) << "a minimum that fits the work area";
        EXPECT_LE (hints.minimum.y + frame.getTopAndBottom(), work.getHeight());
        EXPECT_LE (hints.maximum.x + frame.getLeftAndRight(), work.getWidth()) << "never larger than the work area";
        EXPECT_LE (hints.maximum.y + frame.getTopAndBottom(), work.getHeight());
        EXPECT_GE (hints.maximum.x, hints.minimum.x);
        EXPECT_GE (hints.maximum.y, hints.minimum.y);

        // Made as large as the manager lets it: still inside the work area.
        x11Query ({"xdotool", "windowsize", window, std::to_string (3 * work.getWidth()), std::to_string (3 * work.getHeight())});
        ASSERT_TRUE (pumpUntil ([&] { return clientArea (window).getWidth() > client.getWidth(); }, 30s)) << "it grew";
        const auto grown = frame.addedTo (clientArea (window));
        EXPECT_LE (grown.getWidth(), work.getWidth()) << grown.toString();
        EXPECT_LE (grown.getHeight(), work.getHeight()) << grown.toString();
    }

    INSTANTIATE_TEST_SUITE_P (Screens, WindowOnScreens,
                              testing::Values (Screen{"GnomeScalingFactor2On1400x900", "1400x900", {}, 2, 0, 1},
                                               Screen{"PanelAlongTheTopOf1400x900", "1400x900", {}, 0, 120, 1},
                                               Screen{"PanelAt2xOn2800x1800", "2800x1800", {"GDK_SCALE=2"}, 0, 240, 2},
                                               Screen{"GnomeScalingFactor2On2800x1800", "2800x1800", {}, 2, 0, 2}),
                              [] (const auto& test) { return std::string (test.param.name); });
} // namespace
} // namespace tsh
