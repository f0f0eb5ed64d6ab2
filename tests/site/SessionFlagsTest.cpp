/*
 * Checks what becomes of a saved session at the start, judged from two flags in the settings. All
 * four combinations are written to settings and read through savedSessionStart.
 */
#include "site/SessionFlags.h"
#include "platform/desktop/UserDefaults.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    TEST (SessionFlags, AnInterruptedSignOutWinsOverARememberedSession)
    {
        struct Case
        {
            bool remembered, clearing;
            SavedSessionStart expected;
        };
        const Case cases[] = {
            {false, false, SavedSessionStart::staySignedOut},
            {true, false, SavedSessionStart::restoreLibrary},
            {false, true, SavedSessionStart::clearInterruptedSignOut},
            {true, true, SavedSessionStart::clearInterruptedSignOut},
        };

        for (const auto& c : cases)
        {
            // A new folder for each row keeps flags set by one row out of the next.
            test::TempFolder folder;
            UserDefaults defaults (folder / "settings.json");
            // A flag that is off is not written at all, so these rows cover missing keys.
            if (c.remembered)
                defaults.set (SessionFlags::rememberAccount, true);
            if (c.clearing)
                defaults.set (SessionFlags::logoutPending, true);

            EXPECT_EQ (savedSessionStart (defaults), c.expected) << c.remembered << c.clearing;
        }

        // The flags are found by these exact strings, so settings already saved depend on the
        // spelling.
        EXPECT_STREQ (SessionFlags::rememberAccount, "TindleHubRememberedSession");
        EXPECT_STREQ (SessionFlags::logoutPending, "TindleHubClearingSession");
    }
} // namespace
} // namespace tsh
