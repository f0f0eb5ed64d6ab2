// The main window's place and scale under a real window manager (openbox on a screen of the test's
// own): where it was left is where it opens next, where that no longer fits it opens centred on
// the screen, and at the desktop's 2 x it is rendered at 2 x and still fits the screen.
#include "hub/DesktopScale.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/desktop/WindowPlacement.h"
#include "support/TempFolder.h"
#include "support/app/PrivateDesktop.h"
#include "support/app/ScreenFixture.h"
#include "support/app/XInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;

    /** The window's client area as the X server has it, in physical pixels. */
    juce::Rectangle<int> xGeometry (const std::string& window)
    {
        const auto text = test::x11Query ({"xwininfo", "-id", window});
        auto value = [&] (const char* name)
        {
            std::smatch found;
            return std::regex_search (text, found, std::regex (std::string (name) + ":\\s+(-?\\d+)")) ? std::stoi (found[1]) : -1;
        };
        return {value ("Absolute upper-left X"), value ("Absolute upper-left Y"), value ("Width"), value ("Height")};
    }

    struct WindowGeometry : testing::Test
    {
        // First: the screen must be this process's DISPLAY before JUCE opens one.
        test::PrivateDesktop desktop;
        test::TempFolder folder;
        /** The settings as the window last read them; it outlives the window, which writes to it at closing. */
        std::optional<UserDefaults> defaults;
        std::unique_ptr<test::ScreenFixture> program;

        explicit WindowGeometry (const std::string& screen = "1280x900")
            : desktop (screen)
        {
        }

        void SetUp() override { ASSERT_TRUE (desktop.problem().empty()) << desktop.problem(); }

        /** The settings file read anew, as a launch reads it. */
        UserDefaults& settings()
        {
            program.reset();
            defaults.emplace (folder / "settings.json");
            return *defaults;
        }

        /** A main window placed from the settings file as the program places it, once framed by the manager. */
        MainWindow& open()
        {
            auto& store = settings();
            program = std::make_unique<test::ScreenFixture>();
            auto& window = program->openWindow (MainWindow::Placement{
                store.stringFor (windowBoundsKey), LibraryScreen::minimumWidth, LibraryScreen::minimumHeight,
                [&store] (const std::string& bounds) { store.set (windowBoundsKey, bounds); }});
            EXPECT_TRUE (test::pumpUntil ([&] { return frame().getTopAndBottom() > 0; }, 10s)) << "framed";
            // Placed once more with its frame: the X server has it where the window reads it is.
            auto settled = [&]
            {
                const auto scale = window.getDesktopScaleFactor() * window.getPeer()->getPlatformScaleFactor();
                return xGeometry (windowId()).getPosition() == (window.getScreenPosition().toDouble() * scale).toInt();
            };
            EXPECT_TRUE (test::pumpUntil (settled, 10s))
                << window.getBounds().toString() << " " << xGeometry (windowId()).toString();
            test::XInput::settle();
            return window;
        }

        std::string windowId()
        {
            return std::to_string (reinterpret_cast<std::uintptr_t> (program->mainWindow->getPeer()->getNativeHandle()));
        }

        /** The manager's frame in physical pixels. */
        juce::BorderSize<int> frame()
        {
            auto* peer = program->mainWindow->getPeer();
            const auto known = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize{};
            return known ? *known : juce::BorderSize<int>();
        }

        /** The primary screen's work area, in physical pixels. */
        juce::Rectangle<int> workArea()
        {
            const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
            return (display->userArea.toDouble() * display->scale).toNearestInt();
        }

        /** The window with its frame, as the X server shows it, lies wholly on the screen. */
        void expectWholeOnTheScreen()
        {
            const auto client = xGeometry (windowId());
            const auto outline = frame().addedTo (client);
            EXPECT_TRUE (workArea().contains (outline)) << outline.toString() << " in " << workArea().toString();
            EXPECT_GE (outline.getY(), workArea().getY()) << "the title bar on the screen";
        }
    };

    TEST_F (WindowGeometry, ALaunchOpensWhereTheLastWasLeft)
    {
        open();
        const auto id = windowId();
        test::x11Query ({"xdotool", "windowsize", "--sync", id, "820", "560"});
        test::x11Query ({"xdotool", "windowmove", "--sync", id, "150", "120"});
        auto& window = *program->mainWindow;
        ASSERT_TRUE (test::pumpUntil ([&] { return window.getWidth() == 820 && window.getHeight() == 560; }, 10s))
            << window.getBounds().toString();
        const auto placed = xGeometry (id);
        ASSERT_TRUE (test::pumpUntil ([&] { return window.getScreenPosition() == placed.getPosition(); }, 10s))
            << window.getBounds().toString() << " " << placed.toString();
        const auto left = window.getBounds();
        program.reset(); // quit: the window is kept as it was left

        EXPECT_EQ (settings().stringFor (windowBoundsKey), storedBoundsText ({left.getX(), left.getY(), 820, 560}));
        auto& again = open();
        EXPECT_EQ (again.getBounds(), left);
        EXPECT_EQ (xGeometry (windowId()).toString(), placed.toString());
    }

    TEST_F (WindowGeometry, BoundsThatFitNoScreenOpenCentredAtTheDefaultSize)
    {
        const std::vector<std::string> stored{"4000,3000,900,600", "-900,100,1000,700", "0,0,3000,2000", "not bounds"};
        for (const auto& bounds : stored)
        {
            SCOPED_TRACE (bounds);
            settings().set (windowBoundsKey, bounds);
            auto& window = open();
            const auto content = window.getContentComponent();
            EXPECT_EQ (content->getWidth(), MainWindow::initialWidth);
            EXPECT_EQ (content->getHeight(), MainWindow::initialHeight);
            expectWholeOnTheScreen();
            const auto client = xGeometry (windowId());
            const auto outline = frame().addedTo (client);
            EXPECT_LE (std::abs (outline.getCentreX() - workArea().getCentreX()), 2) << outline.toString();
            EXPECT_LE (std::abs (outline.getCentreY() - workArea().getCentreY()), frame().getTopAndBottom())
                << outline.toString();
            program.reset();
        }
    }

    /** A screen of 2800 x 1800: 1400 x 900 at 2 x. */
    struct AtTwice : WindowGeometry
    {
        AtTwice()
            : WindowGeometry ("2800x1800")
        {
        }

        void expectRenderedAtTwice (const ScaleSources& sources)
        {
            EXPECT_EQ (desktopScale (sources), std::optional<double> (2.0));
            EXPECT_EQ (applyDesktopScale (sources, LibraryScreen::minimumWidth, LibraryScreen::minimumHeight), 2.0);
            EXPECT_EQ (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale, 2.0);

            auto& window = open();
            const auto client = xGeometry (windowId());
            EXPECT_EQ (client.getWidth(), 2 * window.getWidth());
            EXPECT_EQ (client.getHeight(), 2 * window.getHeight());
            EXPECT_EQ (window.getContentComponent()->getWidth(), MainWindow::initialWidth);
            expectWholeOnTheScreen();

            // Painted at 2 x: the window's image holds twice as many pixels each way as it has points.
            auto* peer = window.getPeer();
            ASSERT_NE (peer, nullptr);
            EXPECT_EQ (peer->getPlatformScaleFactor() * window.getDesktopScaleFactor(), 2.0);
        }
    };

    TEST_F (AtTwice, FromGdkScale)
    {
        ::setenv ("GDK_SCALE", "2", 1);
        expectRenderedAtTwice (readDesktopScaleSources());
        ::unsetenv ("GDK_SCALE");
    }

    TEST_F (AtTwice, FromTheXftDpiResource)
    {
        ::unsetenv ("GDK_SCALE");
        ::unsetenv ("GDK_DPI_SCALE");
        test::x11Query ({"xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                         "Xcursor.size:\t48\nXft.dpi:\t192\n"});
        const auto sources = readDesktopScaleSources();
        EXPECT_EQ (sources.xftDpi, std::optional<double> (192.0));
        expectRenderedAtTwice (sources);
    }
} // namespace
} // namespace tsh
