// The desktop's appearance followed while the program runs: through a stand-in XDG portal on a
// private session bus, through GSettings' keyfile backend written by another process, through a
// stand-in XSETTINGS manager on a private X screen where neither answers, and with none of them.
#include "platform/desktop/DesktopAppearance.h"
#include "support/EnvironmentChange.h"
#include "support/MessagePump.h"
#include "support/PrivateScreen.h"
#include "support/PrivateSessionBus.h"
#include "support/StandInXSettings.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tsh
{
namespace
{
    using namespace test;

    /** A portal whose Settings answer the colour scheme and the animations; its replies are GVariant text. */
    std::string portalDescription (const std::string& scheme, const std::string& animations)
    {
        // The two arguments are pasted in as the replies to ReadOne, each either a GVariant tuple
        // or an error name. A reply is chosen by the exact text of the call's arguments, and any
        // other question gets NotFound. The older Read has no replies at all, so a value can come
        // only through ReadOne.
        return R"json({
            "name": "org.freedesktop.portal.Desktop",
            "objects": {"/org/freedesktop/portal/desktop": {"org.freedesktop.portal.Settings": {
                "ReadOne": {"in": ["s", "s"], "out": ["v"], "reply": "error:org.freedesktop.portal.Error.NotFound",
                    "replies": {"('org.freedesktop.appearance', 'color-scheme')": ")json" +
               scheme + R"json(",
                                "('org.gnome.desktop.interface', 'enable-animations')": ")json" +
               animations + R"json("}},
                "Read": {"in": ["s", "s"], "out": ["v"], "reply": "error:org.freedesktop.portal.Error.NotFound"}}}}
        })json";
    }

    /** A compiled schema with the desktop's id and keys, as the system's would be. */
    std::filesystem::path compileSchema (const TempFolder& folder)
    {
        // The defaults add up to a light desktop with animations on, the state each test starts
        // from unless it changes a key first.
        folder.write ("schemas/org.gnome.desktop.interface.gschema.xml",
                      R"(<schemalist><schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
                           <key name="enable-animations" type="b"><default>true</default></key>
                           <key name="gtk-theme" type="s"><default>'Adwaita'</default></key>
                           <key name="color-scheme" type="s"><default>'default'</default></key>
                         </schema></schemalist>)");
        const auto command = "glib-compile-schemas '" + (folder / "schemas").string() + "'";
        // An EXPECT, because ASSERT returns without a value and can't be used in a function that
        // returns one. If the compiler tool is missing, the failure is noted here and the test
        // goes on with a folder that holds no compiled schema.
        EXPECT_EQ (std::system (command.c_str()), 0);
        return folder / "schemas";
    }

    /**
        GSettings' keyfile backend in a folder of the test's own, for this process and the
        programs it starts: the user's desktop settings are never touched.
    */
    struct KeyfileSettings
    {
        // Must come before schemas, whose initialiser writes into this folder.
        TempFolder folder;
        std::filesystem::path schemas = compileSchema (folder);

        // The variables take effect when the object is built, so it has to be made before the
        // DesktopAppearance that is to read these settings. Programs started later inherit them,
        // which is how the gsettings command writes to the same keyfile.
        KeyfileSettings()
        {
            ::setenv ("GSETTINGS_BACKEND", "keyfile", 1);
            ::setenv ("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        }

        /** Changes a key as the desktop's settings panel would: from another process. */
        void set (const std::string& key, const std::string& value) const
        {
            // The schema folder is set for this one command only. The value goes between double
            // quotes in a shell, so it must not contain quotes or dollar signs of its own.
            const auto command = "GSETTINGS_SCHEMA_DIR='" + schemas.string() + "' gsettings set org.gnome.desktop.interface " +
                                 key + " \"" + value + "\"";
            // A failed ASSERT leaves only this function. The calling test carries on and then
            // usually fails in its next wait.
            ASSERT_EQ (std::system (command.c_str()), 0) << command;
        }
    };

    // The source leaves the starting state once the choice has been made, whichever source won.
    // Tests wait for this before asking which one it was.
    bool decided (const DesktopAppearance& appearance)
    {
        return appearance.source.get() != AppearanceSource::starting;
    }

    // The first field says dark and the second says reduced motion, so darkStill is both.
    // Switching animations off in a source is what sets the second.
    constexpr DesktopPreferences light{false, false}, dark{true, false}, darkStill{true, true}, lightStill{false, true};

    TEST (DesktopAppearance, FollowsThePortalsSettingChanged)
    {
        KeyfileSettings settings; // light and moving, unless the portal says otherwise
        PrivateSessionBus bus;
        // Scheme 1 asks for dark and false switches animations off, so the portal differs from
        // GSettings in both fields and its arrival can't be missed.
        StandInService portal (portalDescription ("(<uint32 1>,)", "(<false>,)"));

        DesktopAppearance appearance (settings.schemas);
        // Nothing has been pumped yet, so no answer from the portal can have been delivered and
        // the value must come from the first direct read.
        EXPECT_EQ (appearance.preferences.get(), light) << "the start is GSettings' alone: the portal is not waited for";
        ASSERT_TRUE (pumpUntil ([&] { return decided (appearance); }));
        EXPECT_EQ (appearance.source.get(), AppearanceSource::portal);
        EXPECT_EQ (appearance.preferences.get(), darkStill) << "the portal's first answers";

        // Keeps each published value in order, so the test can count publications as well as
        // compare them. It is declared before the observation that writes to it and therefore
        // outlives it.
        std::vector<DesktopPreferences> seen;
        auto observation = appearance.preferences.observe ([&] (const DesktopPreferences& now) { seen.push_back (now); });

        const auto path = "/org/freedesktop/portal/desktop", interface = "org.freedesktop.portal.Settings";
        struct Change
        {
            const char* arguments;
            DesktopPreferences expected;
        };
        // Each row changes one setting and builds on the row before: from darkStill, scheme 2
        // gives lightStill, animations on gives light, scheme 1 gives dark and scheme 0 gives
        // light again. Neighbouring results must differ, because the loop waits for a new
        // publication and an unchanged value would bring none.
        const std::vector<Change> changes{
            {"('org.freedesktop.appearance', 'color-scheme', <uint32 2>)", lightStill},
            {"('org.gnome.desktop.interface', 'enable-animations', <true>)", light},
            {"('org.freedesktop.appearance', 'color-scheme', <uint32 1>)", dark},
            {"('org.freedesktop.appearance', 'color-scheme', <uint32 0>)", light}, // no preference: the GTK theme decides
        };
        for (const auto& change : changes)
        {
            // Counted before the signal goes out, so that the wait can only be met by a
            // publication that follows it.
            const auto before = seen.size();
            portal.emit (path, interface, "SettingChanged", change.arguments);
            ASSERT_TRUE (pumpUntil ([&] { return seen.size() > before; })) << change.arguments;
            EXPECT_EQ (seen.back(), change.expected) << change.arguments;
        }

        // A setting the window does not show publishes nothing; the next one that does still arrives.
        portal.emit (path, interface, "SettingChanged", "('org.freedesktop.appearance', 'accent-color', <(1.0, 0.0, 0.0)>)");
        // The scheme is at 0 after the loop, so the theme name decides and the dark theme turns
        // the result dark. With any other scheme this signal might change nothing and the wait
        // below would run out.
        portal.emit (path, interface, "SettingChanged", "('org.gnome.desktop.interface', 'gtk-theme', <'Adwaita-dark'>)");
        // Four changes were seen in the loop, so the theme must be the fifth. Had the accent
        // colour been published too, it would have taken that place with a light value, or there
        // would be six.
        ASSERT_TRUE (pumpUntil ([&] { return seen.size() == 5; }));
        EXPECT_EQ (seen.back(), dark);
        // Delivers whatever is still queued, so that a surplus publication would be counted before
        // the last check.
        pumpPending();
        EXPECT_EQ (seen.size(), 5u);
    }

    TEST (DesktopAppearance, PortalWithoutTheSettingsFallsBackToGSettings)
    {
        KeyfileSettings settings;
        PrivateSessionBus bus;
        // The portal is there and answers, but with an error for both settings. Owning the name is
        // not enough to be chosen as the source.
        StandInService portal (
            portalDescription ("error:org.freedesktop.portal.Error.NotFound", "error:org.freedesktop.portal.Error.NotFound"));

        DesktopAppearance appearance (settings.schemas);
        ASSERT_TRUE (pumpUntil ([&] { return decided (appearance); }));
        EXPECT_EQ (appearance.source.get(), AppearanceSource::gsettings);

        // Changed only after the source was decided, so this proves that GSettings is watched and
        // was not just read once at the start.
        settings.set ("color-scheme", "prefer-dark");
        EXPECT_TRUE (pumpUntil ([&] { return appearance.preferences.get() == dark; })) << "GSettings is followed instead";
    }

    TEST (DesktopAppearance, FollowsGSettingsWithoutAPortal)
    {
        KeyfileSettings settings;
        // Set before the appearance is made, so the very first value must already carry it,
        // without any pumping.
        settings.set ("enable-animations", "false");
        PrivateSessionBus bus; // a bus, but nobody owns the portal's name

        DesktopAppearance appearance (settings.schemas);
        EXPECT_EQ (appearance.preferences.get(), lightStill) << "read at start, as today";
        ASSERT_TRUE (pumpUntil ([&] { return decided (appearance); }));
        EXPECT_EQ (appearance.source.get(), AppearanceSource::gsettings);

        struct Change
        {
            const char* key;
            const char* value;
            DesktopPreferences expected;
        };
        // The rows build on each other, starting from lightStill. With the scheme at default the
        // theme name decides, so Adwaita gives light and Adwaita-dark gives dark. The last row
        // keeps the dark theme and still expects light: a scheme that states a preference outranks
        // the theme's name.
        const std::vector<Change> changes{
            {"color-scheme", "prefer-dark", darkStill}, {"enable-animations", "true", dark},
            {"color-scheme", "default", light},         {"gtk-theme", "Adwaita-dark", dark},
            {"color-scheme", "prefer-light", light},
        };
        for (const auto& change : changes)
        {
            settings.set (change.key, change.value);
            // Waits for the value itself and not for a count of publications, since the change
            // comes from another process and arrives some time after the command has ended.
            EXPECT_TRUE (pumpUntil ([&] { return appearance.preferences.get() == change.expected; }))
                << change.key << " " << change.value;
        }
    }

    TEST (DesktopAppearance, FollowsXSettingsWithoutAPortalOrGSettings)
    {
        TempFolder noSchemas;  // GSettings without the desktop's schema, as on a bare window manager
        PrivateSessionBus bus; // and nobody owns the portal's name
        PrivateScreen screen;
        // Held in an optional so that the manager can be taken away and replaced during the test
        // while the appearance keeps running.
        std::optional<StandInXSettings> manager (
            std::in_place, std::map<std::string, StandInXSettings::Value>{{"Net/ThemeName", std::string ("Adwaita-dark")}});

        DesktopAppearance appearance (noSchemas.path());
        EXPECT_EQ (appearance.preferences.get(), dark) << "read at start";
        ASSERT_TRUE (pumpUntil ([&] { return decided (appearance); }));
        EXPECT_EQ (appearance.source.get(), AppearanceSource::xsettings);

        struct Change
        {
            const char* name;
            StandInXSettings::Value value;
            DesktopPreferences expected;
        };
        // Starting from dark, each row changes one setting and keeps the others. A theme with a
        // dark name or the preference for a dark theme is enough on its own: with plain Adwaita, a
        // preference of 1 still gives darkStill. Only when both are gone, in the last row, is the
        // result light.
        const std::vector<Change> changes{
            {"Gtk/EnableAnimations", 0, darkStill},           {"Net/ThemeName", std::string ("Adwaita"), lightStill},
            {"Gtk/ApplicationPreferDarkTheme", 1, darkStill}, {"Gtk/EnableAnimations", 1, dark},
            {"Gtk/ApplicationPreferDarkTheme", 0, light},
        };
        for (const auto& change : changes)
        {
            manager->set (change.name, change.value);
            EXPECT_TRUE (pumpUntil ([&] { return appearance.preferences.get() == change.expected; })) << change.name;
        }

        // The settings daemon restarts: gone, its settings go; the next one is followed.
        manager->set ("Net/ThemeName", std::string ("Adwaita-dark"));
        // The loop ended on light, which is also what the loss of the manager should give. Going
        // to dark first, and waiting for it, makes sure that the next wait sees a real change.
        ASSERT_TRUE (pumpUntil ([&] { return appearance.preferences.get() == dark; }));
        manager.reset();
        // With no manager left, its dark theme must not linger: the value returns to light with
        // animations.
        EXPECT_TRUE (pumpUntil ([&] { return appearance.preferences.get() == light; }));
        // The new manager offers only the animations. A result of lightStill shows that it was
        // found and that the old theme name was not carried over.
        manager.emplace (std::map<std::string, StandInXSettings::Value>{{"Gtk/EnableAnimations", 0}});
        EXPECT_TRUE (pumpUntil ([&] { return appearance.preferences.get() == lightStill; }));
    }

    TEST (DesktopAppearance, GSettingsBeforeXSettings)
    {
        KeyfileSettings settings; // light and moving
        // Taking away the bus address keeps the portal out of it, which leaves the order of the
        // other two sources to be tested.
        EnvironmentChange noBus ("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        PrivateScreen screen;
        // It asks for dark and for no animations, the opposite of GSettings in both fields, so a
        // single value taken from it would show.
        StandInXSettings manager ({{"Net/ThemeName", std::string ("Adwaita-dark")}, {"Gtk/EnableAnimations", 0}});

        DesktopAppearance appearance (settings.schemas);
        ASSERT_TRUE (pumpUntil ([&] { return decided (appearance); }));
        EXPECT_EQ (appearance.source.get(), AppearanceSource::gsettings);
        EXPECT_EQ (appearance.preferences.get(), light) << "the desktop's schema answers: XSETTINGS is not asked";
    }

    TEST (DesktopAppearance, WithNoneTheStartValueHolds)
    {
        TempFolder noSchemas;
        EnvironmentChange noBus ("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        // Without a display there is no XSETTINGS manager to find, and the empty folder offers no
        // schema, so each source is ruled out in turn.
        EnvironmentChange noDisplay ("DISPLAY", std::nullopt);

        {
            DesktopAppearance appearance (noSchemas.path());
            EXPECT_EQ (appearance.preferences.get(), light);
            ASSERT_TRUE (pumpUntil ([&] { return decided (appearance); }));
            EXPECT_EQ (appearance.source.get(), AppearanceSource::none);
            // Checked again after the decision, because settling on no source must not disturb the
            // value given at the start.
            EXPECT_EQ (appearance.preferences.get(), light);
        }
        // Made and gone at once, before its thread got anywhere: nothing is left waiting.
        for (int i = 0; i < 20; ++i)
            DesktopAppearance passing (noSchemas.path());
        // Runs what the short-lived objects may have left in the queue. A callback that still
        // reached for one of them would do so here, within the test, and not in a later one.
        pumpPending();
    }
} // namespace
} // namespace tsh
