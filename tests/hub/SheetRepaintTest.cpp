// What a sheet leaves on screen as its panel changes size, read back from the X server: no pixel
// of the old panel's area keeps what was drawn there before.
#include "account/AccountSheet.h"
#include "site/AccountForm.h"
#include "support/app/ScreenFixture.h"
#include "support/app/ScreenPixels.h"
#include "support/app/WindowActivation.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    /** How many pixels of the window's area the screen shows otherwise than the window draws them now. */
    int stalePixels (juce::Component& window, const juce::RectangleList<int>& area)
    {
        int stale = 0;
        for (const auto& r : area)
            stale += test::differingPixels (test::screenPixels (window, r), window.createComponentSnapshot (r, true, 1.0f));
        return stale;
    }

    TEST (SheetRepaint, TheSignInSheetShrinkingToTheCodeStepLeavesNoStaleBand)
    {
        ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under an X server (Xvfb)";
        test::ScreenFixture program;
        auto& window = program.openWindow();
        program.model.buddy().enabled = false; // nothing moves under the sheet
        ASSERT_EQ (test::activate (window), "");

        AccountSheet sheet (std::make_unique<AccountPanel> (false), window);
        auto& panel = sheet.panel();
        sheet.begin();
        panel.update (AccountMode::login, AccountMessages::enterDetails);
        auto panelArea = [&] { return window.getLocalArea (&panel, panel.getLocalBounds()); };
        const auto before = panelArea();
        // Around the panel (inside it a caret blinks), the screen settles on what the window draws.
        juce::RectangleList<int> around (before.expanded (6));
        around.subtract (before);
        ASSERT_TRUE (test::pumpUntil ([&] { return stalePixels (window, around) == 0; }, std::chrono::seconds (5)));

        panel.update (AccountMode::code, AccountMessages::enterCode);
        const auto after = panelArea();
        ASSERT_LT (after.getHeight(), before.getHeight()) << "the code step is shorter";
        juce::RectangleList<int> band (before.expanded (6));
        band.subtract (after);
        EXPECT_TRUE (test::pumpUntil ([&] { return stalePixels (window, band) == 0; }, std::chrono::seconds (5)))
            << stalePixels (window, band) << " pixels of the old sheet's area are stale";
        sheet.end();
    }
} // namespace
} // namespace tsh
