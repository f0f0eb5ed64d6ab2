/*
 * Checks how the display scale is chosen, limited and read. desktopScale takes the first usable
 * value from an ordered set of sources, and fittingScale lowers a scale until a minimum window
 * fits the screen. xftDpiFrom and readScalingFactor are tested as readers of two of those sources,
 * the X resource text and GSettings. The tables need no desktop; the GSettings test compiles its
 * own schemas in a temporary folder and uses the process's in-memory backend.
 */
#include "platform/desktop/DisplayScale.h"
#include "support/TempFolder.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tsh
{
namespace
{
    TEST (DisplayScale, TakesTheFirstSourceThatSaysOne)
    {
        struct Case
        {
            const char* name;
            ScaleSources sources;
            std::optional<double> expected;
        };
        // The sources stand in order of rank: GDK_SCALE, GDK_DPI_SCALE, XSETTINGS, Xft.dpi,
        // GSettings. An unusable value passes the choice on: a GDK_SCALE of 1.5 is not whole, so
        // XSETTINGS gives 2. A dpi is divided by 96, so 144 gives 1.5, and 72 would give 0.75 and
        // is passed over. 96 gives a valid 1.0, which ends the search before GSettings' 2.
        const std::vector<Case> cases{
            {"nothing said", {}, std::nullopt},
            {"GDK_SCALE", {"2", {}, {}, {}, {}}, 2.0},
            {"GDK_SCALE before everything", {"3", "0.5", 2, 96.0, 2u}, 3.0},
            {"GDK_SCALE not whole: the next source", {"1.5", {}, 2, {}, {}}, 2.0},
            {"GDK_SCALE garbage", {"two", {}, {}, 192.0, {}}, 2.0},
            {"GDK_SCALE empty", {"", {}, {}, {}, 2u}, 2.0},
            {"GDK_SCALE 0", {"0", {}, {}, 192.0, {}}, 2.0},
            {"GDK_DPI_SCALE alone", {{}, "1.5", 1, {}, {}}, 1.5},
            {"GDK_DPI_SCALE below 1", {{}, "0.5", 2, {}, {}}, 2.0},
            {"XSETTINGS", {{}, {}, 2, 96.0, 1u}, 2.0},
            {"XSETTINGS 0: Xft.dpi", {{}, {}, 0, 192.0, {}}, 2.0},
            {"Xft.dpi 192", {{}, {}, {}, 192.0, {}}, 2.0},
            {"Xft.dpi 144", {{}, {}, {}, 144.0, {}}, 1.5},
            {"Xft.dpi 96 before GSettings", {{}, {}, {}, 96.0, 2u}, 1.0},
            {"Xft.dpi 72: too small, the next source", {{}, {}, {}, 72.0, 2u}, 2.0},
            {"GSettings scaling-factor 2", {{}, {}, {}, {}, 2u}, 2.0},
            {"GSettings scaling-factor 0 is automatic", {{}, {}, {}, {}, 0u}, std::nullopt},
            {"GSettings beyond any screen", {{}, {}, {}, {}, 40u}, std::nullopt},
            {"GDK_SCALE beyond any screen", {"16", {}, {}, {}, {}}, std::nullopt},
        };
        for (const auto& c : cases)
            EXPECT_EQ (desktopScale (c.sources), c.expected) << c.name;
    }

    // A scale that does not fit drops to a whole number and not below 1. At 4 the window needs
    // 2880 of 2800 pixels in width, so 3 is taken, which needs 2160 x 1572. At 1.75 it needs 917
    // of 900 in height and drops to 1, although 1.5 would fit. On 640 x 480 even 1 is too large,
    // but it stays.
    TEST (DisplayScale, IsLoweredUntilTheMinimumWindowFits)
    {
        struct Case
        {
            const char* name;
            double wanted;
            int width, height;
            double expected;
        };
        // A minimum window of 720 x 524, its frame included.
        const std::vector<Case> cases{
            {"2 x on 2800 x 1800", 2.0, 2800, 1800, 2.0},   {"2 x on 1400 x 900", 2.0, 1400, 900, 1.0},
            {"3 x on 2800 x 1800", 3.0, 2800, 1800, 3.0},   {"4 x on 2800 x 1800", 4.0, 2800, 1800, 3.0},
            {"1.5 x on 1400 x 900", 1.5, 1400, 900, 1.5},   {"1.75 x on 1400 x 900", 1.75, 1400, 900, 1.0},
            {"1.5 x on 1920 x 1080", 1.5, 1920, 1080, 1.5}, {"1 x on a screen too small", 1.0, 640, 480, 1.0},
        };
        for (const auto& c : cases)
            EXPECT_EQ (fittingScale (c.wanted, c.width, c.height, 720, 524), c.expected) << c.name;
    }

    TEST (DisplayScale, ReadsXftDpiFromTheResourceDatabase)
    {
        struct Case
        {
            const char* text;
            std::optional<double> dpi;
        };
        // The name must be exactly Xft.dpi, so *dpi and Xft.dpiX do not count. Spaces, tabs and a
        // carriage return around name and value are ignored. Of two entries the later wins, so 96
        // and then 192 gives 192. Text or a negative number gives no value.
        const std::vector<Case> cases{
            {"", std::nullopt},
            {"Xft.dpi:\t192\n", 192.0},
            {"Xcursor.size:\t48\nXft.dpi:\t144\nXft.antialias:\t1\n", 144.0},
            {"  Xft.dpi :  120  ", 120.0},
            {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192.0},
            {"*dpi:\t192\n", std::nullopt},
            {"Xft.dpiX:\t192\n", std::nullopt},
            {"Xft.dpi:\tlarge\n", std::nullopt},
            {"Xft.dpi:\t-96\n", std::nullopt},
            {"Xft.dpi:\t192\r\n", 192.0},
        };
        for (const auto& c : cases)
            EXPECT_EQ (xftDpiFrom (c.text), c.dpi) << c.text;
    }

    TEST (DisplayScale, ReadsGnomesScalingFactor)
    {
        // Values live in memory for this process only; the user's desktop settings are never touched.
        g_setenv ("GSETTINGS_BACKEND", "memory", TRUE);
        test::TempFolder folder;
        // Two schemas with the same id need two folders: one has the scaling-factor key, the other
        // is valid but lacks it.
        folder.write ("with/org.gnome.desktop.interface.gschema.xml",
                      R"(<schemalist><schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">)"
                      R"(<key name="scaling-factor" type="u"><default>0</default></key></schema></schemalist>)");
        folder.write ("without/org.gnome.desktop.interface.gschema.xml",
                      R"(<schemalist><schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">)"
                      R"(<key name="gtk-theme" type="s"><default>'Adwaita'</default></key></schema></schemalist>)");
        for (const auto* name : {"with", "without"})
            ASSERT_EQ (std::system (("glib-compile-schemas '" + (folder / name).string() + "'").c_str()), 0);

        // A stored 0 is returned as 0 and not as missing. Treating it as automatic is left to
        // desktopScale, as its table shows.
        EXPECT_EQ (readScalingFactor (folder / "with"), std::optional<unsigned> (0));
        EXPECT_EQ (readScalingFactor (folder / "without"), std::nullopt);
        // This folder was not created, so the reader has to take a schema source that cannot be
        // opened as no value.
        EXPECT_EQ (readScalingFactor (folder / "nowhere"), std::nullopt);

        // The temporary path lives until the end of this statement, which is long enough because
        // the pointer is used within the call.
        auto* source = g_settings_schema_source_new_from_directory ((folder / "with").c_str(), nullptr, FALSE, nullptr);
        ASSERT_NE (source, nullptr);
        auto* schema = g_settings_schema_source_lookup (source, "org.gnome.desktop.interface", FALSE);
        auto* settings = g_settings_new_full (schema, nullptr, nullptr);
        // Written through a separate settings object, yet visible to the reader, because both use
        // the process's one memory backend and the schema's fixed path.
        g_settings_set_uint (settings, "scaling-factor", 2);
        EXPECT_EQ (readScalingFactor (folder / "with"), std::optional<unsigned> (2));
        g_object_unref (settings);
        g_settings_schema_unref (schema);
        g_settings_schema_source_unref (source);
    }
} // namespace
} // namespace tsh
