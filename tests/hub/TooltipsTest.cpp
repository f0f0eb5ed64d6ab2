// The window's tooltips with the real pointer (xdotool) over the program's main window: a tip
// shows after the pointer rests on its control, goes when the pointer leaves or scrolls, and no
// timer runs while the pointer rests where there is no tip.
#include "support/MessagePump.h"
#include "support/app/ScreenFixture.h"
#include "support/app/XInput.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;
    using test::XInput::pointAt;

    TEST (WindowTooltips, ATipShowsAfterTheRestGoesWithThePointerAndNothingWaitsWhereNoTipIs)
    {
        test::ScreenFixture program;
        auto& window = program.openWindow();
        ASSERT_TRUE (test::pumpUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }, 10s));
        auto parts = program.screen->parts();
        auto& tips = parts.tooltips;

        // On the screen's own background, a padding's width in from its corner: no tip, no wait.
        pointAt (*program.screen, {3, 3});
        EXPECT_FALSE (tips.waiting());
        EXPECT_TRUE (tips.shownTip().isEmpty());

        auto& kiko = parts.buddyBar.button();
        pointAt (kiko, kiko.getLocalBounds().getCentre());
        EXPECT_TRUE (tips.waiting() || tips.shownTip().isNotEmpty());
        ASSERT_TRUE (test::pumpUntil ([&] { return tips.shownTip() == "Customise Kiko"; }, 10s));
        EXPECT_TRUE (tips.isVisible());
        EXPECT_FALSE (tips.waiting()) << "shown: nothing left to wait for";

        // Back to where no tip is: the tip goes at once and nothing waits.
        pointAt (*program.screen, {3, 3});
        ASSERT_TRUE (test::pumpUntil ([&] { return tips.shownTip().isEmpty(); }, 10s));
        EXPECT_FALSE (tips.isVisible());
        EXPECT_FALSE (tips.waiting());

        // Scrolling on the control dismisses its tip until the pointer moves on.
        pointAt (kiko, kiko.getLocalBounds().getCentre());
        ASSERT_TRUE (test::pumpUntil ([&] { return tips.shownTip() == "Customise Kiko"; }, 10s));
        test::x11Query ({"xdotool", "click", "5"});
        ASSERT_TRUE (test::pumpUntil ([&] { return tips.shownTip().isEmpty(); }, 10s));
        EXPECT_FALSE (tips.waiting());
    }
} // namespace
} // namespace tsh
