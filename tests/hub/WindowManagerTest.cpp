// The main window under a real window manager (openbox on a screen of the test's own): the
// content below the menu bar never gets smaller than the window's and the screen's minimums.
#include "support/app/PrivateDesktop.h"
#include "support/app/ScreenFixture.h"
#include "support/app/XInput.h"

#include <gtest/gtest.h>

#include <regex>

namespace tsh
{
namespace
{
    struct UnderAWindowManager : testing::Test
    {
        // First: the screen must be this process's DISPLAY before JUCE opens one.
        test::PrivateDesktop desktop;
        std::unique_ptr<test::ScreenFixture> program;

        static constexpr int contentWidth = 720, contentHeight = 460; // the screen's 720 wide, the window's 460 high

        void SetUp() override
        {
            ASSERT_TRUE (desktop.problem().empty()) << desktop.problem();
            program = std::make_unique<test::ScreenFixture>();
            auto& window = program->openWindow();
            // Placed and framed by the window manager.
            auto framed = [&]
            {
                auto* peer = window.getPeer();
                const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize{};
                return frame && (*frame).getTopAndBottom() > 0;
            };
            ASSERT_TRUE (test::pumpUntil (framed, std::chrono::seconds (10)));
            test::XInput::settle();
        }

        std::string windowId()
        {
            return std::to_string (reinterpret_cast<std::uintptr_t> (program->mainWindow->getPeer()->getNativeHandle()));
        }
        juce::Component& content() { return *program->mainWindow->getContentComponent(); }
    };

    TEST_F (UnderAWindowManager, TheSizeHintsKeepTheContentAtItsMinimum)
    {
        const auto hints = test::x11Query ({"xprop", "-id", windowId(), "WM_NORMAL_HINTS"});
        std::smatch minimum;
        ASSERT_TRUE (std::regex_search (hints, minimum, std::regex ("minimum size: (\\d+) by (\\d+)"))) << hints;
        const auto menuBar = content().getY();
        EXPECT_EQ (std::stoi (minimum[1]), contentWidth);
        EXPECT_EQ (std::stoi (minimum[2]), contentHeight + menuBar);
    }

    TEST_F (UnderAWindowManager, AskingForASmallerWindowStopsAtTheMinimum)
    {
        test::x11Query ({"xdotool", "windowsize", "--sync", windowId(), "300", "200"});
        test::XInput::settle();
        EXPECT_EQ (content().getWidth(), contentWidth);
        EXPECT_EQ (content().getHeight(), contentHeight);
    }
} // namespace
} // namespace tsh
