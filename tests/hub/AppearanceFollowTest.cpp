// The controller's window follows the desktop's appearance while it is shown: a stand-in XDG
// portal on a private session bus changes the colour scheme and reduced motion, and the drawn
// window, the brands' artwork, the update button's pulse, the busy indicator and Kiko follow.
#include "buddy/HubBuddyView.h"
#include "support/MessagePump.h"
#include "support/ModelFixture.h"
#include "support/PrivateSessionBus.h"
#include "support/app/HubWithoutHelper.h"
#include "ui/library/LibraryScreen.h"
#include "ui/look/HubLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;

    constexpr auto portalDescription = R"json({
        "name": "org.freedesktop.portal.Desktop",
        "objects": {"/org/freedesktop/portal/desktop": {"org.freedesktop.portal.Settings": {
            "ReadOne": {"in": ["s", "s"], "out": ["v"], "reply": "error:org.freedesktop.portal.Error.NotFound",
                "replies": {"('org.freedesktop.appearance', 'color-scheme')": "(<uint32 1>,)",
                            "('org.gnome.desktop.interface', 'enable-animations')": "(<true>,)"}}}}}
    })json";

    struct AppearanceFollowed : testing::Test, test::HubWithoutHelperParts
    {
        // GSettings in memory: the start is light and moving, whatever this machine's settings say.
        bool backendSet = (::setenv ("GSETTINGS_BACKEND", "memory", 1), true);
        test::PrivateSessionBus bus;
        test::StandInService portal{portalDescription};

        void SetUp() override
        {
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "the controller opens its window (Xvfb)";
            launch();
            ASSERT_NE (hub->screen(), nullptr);
            ASSERT_TRUE (test::pumpUntil ([this] { return hub->window()->isShowing(); }));
        }

        // The controller goes before the bus and the services its clients speak to.
        void TearDown() override { end(); }

        LibraryScreen& screen() { return *hub->screen(); }

        void setting (const char* space, const char* key, const char* value)
        {
            portal.emit ("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
                         std::string ("('") + space + "', '" + key + "', " + value + ")");
        }

        /** The colour of a pixel as the screen and the menu bar draw themselves now. */
        juce::Colour screenPixel() { return screen().createComponentSnapshot ({0, 0, 4, 4}).getPixelAt (1, 1); }
        juce::Colour menuBarPixel()
        {
            auto* bar = hub->window()->getMenuBarComponent();
            return bar->createComponentSnapshot (bar->getLocalBounds()).getPixelAt (bar->getWidth() - 3, 3);
        }

        /** The brand-led rows of the table, and how many of them show the dark scheme's artwork. */
        std::pair<int, int> brandRows()
        {
            int brands = 0, dark = 0;
            for (auto* row : screen().parts().table.rows())
                if (row->state().productCell.lead == ProductLead::brand)
                {
                    ++brands;
                    dark += row->state().productCell.artworkKey.ends_with ("-dark") ? 1 : 0;
                }
            return {brands, dark};
        }

        static constexpr auto withinASecond = std::chrono::milliseconds (1000);
    };

    TEST_F (AppearanceFollowed, TheDrawnWindowFollowsTheColourScheme)
    {
        hub->model().products = std::vector<Product>{test::product ("kelphall", "Kelp Hall", "Instrument"),
                                                     test::product ("lanternverb", "Lanternverb", "Effect")};
        const auto light = Palette::forScheme (false), dark = Palette::forScheme (true);

        // Started light from GSettings; the portal's first answer is dark.
        ASSERT_TRUE (test::pumpUntil ([&] { return screenPixel() == dark.background; }, 5s)) << screenPixel().toString();
        EXPECT_EQ (menuBarPixel(), dark.menuBar) << "the look of every window changed, not only the screen's";
        EXPECT_TRUE (screen().palette().dark);
        auto [brands, darkBrands] = brandRows();
        ASSERT_GT (brands, 0);
        EXPECT_EQ (darkBrands, brands) << "the brands' artwork for the dark scheme";

        setting ("org.freedesktop.appearance", "color-scheme", "<uint32 2>");
        EXPECT_TRUE (test::pumpUntil ([&] { return screenPixel() == light.background; }, withinASecond))
            << screenPixel().toString();
        EXPECT_EQ (menuBarPixel(), light.menuBar);
        EXPECT_EQ (brandRows(), std::make_pair (brands, 0));
        EXPECT_EQ (screen().parts().title.textColour(), light.text);

        setting ("org.freedesktop.appearance", "color-scheme", "<uint32 1>");
        EXPECT_TRUE (test::pumpUntil ([&] { return screenPixel() == dark.background; }, withinASecond));
        EXPECT_EQ (brandRows(), std::make_pair (brands, brands));
        EXPECT_EQ (screen().parts().title.textColour(), dark.text);
    }

    TEST_F (AppearanceFollowed, ReducedMotionReachesThePulseTheBusyIndicatorAndKiko)
    {
        hub->model().buddy().reduced = false; // Kiko's own setting leaves motion to the desktop
        hub->model().hubRelease =
            HubRelease{"9.0.0", *Url::parse ("https://downloads.tindlesounds.example/TindleSoundsHub-9.0.0.pkg")};
        auto parts = screen().parts();
        ASSERT_TRUE (parts.updateHub.isVisible());
        // Shown busy as a refresh shows it (the screen shows the model's refreshing again on each change).
        auto turnsWhenBusy = [&]
        {
            parts.refreshIndicator.setBusy (true);
            const auto turning = parts.refreshIndicator.turning();
            parts.refreshIndicator.setBusy (false);
            return turning;
        };
        EXPECT_TRUE (turnsWhenBusy());
        ASSERT_TRUE (test::pumpUntil ([&] { return screen().parts().roamingLayer.stage() != nullptr; }));
        EXPECT_FALSE (tn::ui::learner().reducedMotion);
        // The pulse lights the button every other two seconds while motion is full.
        ASSERT_TRUE (test::pumpUntil ([&] { return parts.updateHub.lit(); }, 6s));

        setting ("org.gnome.desktop.interface", "enable-animations", "<false>");
        ASSERT_TRUE (test::pumpUntil ([&] { return screen().screenEnvironment().reduceMotion; }, withinASecond));
        EXPECT_FALSE (parts.updateHub.lit()) << "the pulse stops at once";
        EXPECT_FALSE (turnsWhenBusy()) << "the busy indicator stands still";
        EXPECT_TRUE (tn::ui::learner().reducedMotion) << "Kiko moves as reduced motion says";

        setting ("org.gnome.desktop.interface", "enable-animations", "<true>");
        ASSERT_TRUE (test::pumpUntil ([&] { return ! screen().screenEnvironment().reduceMotion; }, withinASecond));
        EXPECT_TRUE (turnsWhenBusy());
        EXPECT_FALSE (tn::ui::learner().reducedMotion);
        EXPECT_TRUE (test::pumpUntil ([&] { return parts.updateHub.lit(); }, 6s)) << "the pulse comes back";
    }
} // namespace
} // namespace tsh
