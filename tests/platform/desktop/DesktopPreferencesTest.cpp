/*
 * Checks how desktop interface settings become a dark scheme and reduced motion, first as a plain
 * decision on given values, then on values read through GSettings. The GSettings tests write a
 * small schema to a temporary folder, compile it with glib-compile-schemas and pass the folder to
 * the reader. They use the in-memory backend, whose values are shared by the whole process, so a
 * test that changes a value has to reset it. A missing schema or key must come out as an unset
 * optional, which the decision treats as neither dark nor reduced.
 */
#include "platform/desktop/DesktopPreferences.h"
#include "support/TempFolder.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tsh
{
namespace
{
    TEST (DesktopPreferences, DecidesFromTheInterfaceSettings)
    {
        struct Case
        {
            DesktopInterfaceValues values;
            bool dark;
            bool reduced;
        };
        // The values are animations, colour scheme and theme, in that order. prefer-dark and
        // prefer-light settle the matter, so prefer-light with Adwaita-dark is not dark. With
        // default or no scheme the theme's name decides: the ending -dark counts in either case,
        // as in Yaru-Dark, but Darkroom does not.
        const std::vector<Case> cases{
            {{}, false, false},
            {{false, std::nullopt, std::nullopt}, false, true},
            {{true, "prefer-dark", std::nullopt}, true, false},
            {{std::nullopt, "default", "Adwaita-dark"}, true, false},
            {{std::nullopt, "default", "Adwaita"}, false, false},
            {{std::nullopt, std::nullopt, "Yaru-Dark"}, true, false},
            {{std::nullopt, "prefer-light", "Adwaita-dark"}, false, false},
            {{std::nullopt, std::nullopt, "Darkroom"}, false, false},
        };
        for (const auto& c : cases)
        {
            auto preferences = desktopPreferencesFrom (c.values);
            EXPECT_EQ (preferences.darkScheme, c.dark)
                << c.values.colorScheme.value_or ("-") << " " << c.values.gtkTheme.value_or ("-");
            EXPECT_EQ (preferences.reduceMotion, c.reduced);
        }
    }

    /** A compiled schema with the desktop's id and keys, in a folder of its own. */
    std::filesystem::path compileSchema (const test::TempFolder& folder, bool withColourScheme)
    {
        // These defaults are what the first read in the tests expects, since nothing has been
        // written by then.
        std::string keys = R"(<key name="enable-animations" type="b"><default>true</default></key>
                              <key name="gtk-theme" type="s"><default>'Adwaita'</default></key>)";
        if (withColourScheme)
            keys += R"(<key name="color-scheme" type="s"><default>'default'</default></key>)";

        auto dir = folder / (withColourScheme ? "full" : "partial");
        folder.write ((withColourScheme ? "full" : "partial") + std::string ("/org.gnome.desktop.interface.gschema.xml"),
                      "<schemalist><schema id=\"org.gnome.desktop.interface\" path=\"/org/gnome/desktop/interface/\">" + keys +
                          "</schema></schemalist>");
        // GSettings loads the compiled form and not the XML, so the folder is of no use to the
        // reader before this has run.
        auto command = "glib-compile-schemas '" + dir.string() + "'";
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the folder.
        EXPECT_EQ (std::system (command.c_str()), 0);
        return dir;
    }

    TEST (DesktopPreferences, ReadsGSettings)
    {
        // Values live in memory for this process only; the user's desktop settings are never touched.
        g_setenv ("GSETTINGS_BACKEND", "memory", TRUE);
        test::TempFolder folder;
        auto schemas = compileSchema (folder, true);

        auto values = readDesktopInterface (schemas);
        EXPECT_EQ (values.enableAnimations, std::optional<bool> (true));
        EXPECT_EQ (values.colorScheme, std::optional<std::string> ("default"));
        EXPECT_EQ (values.gtkTheme, std::optional<std::string> ("Adwaita"));

        // With no parent source, a lookup finds what is in this folder and not the schemas
        // installed on the machine.
        auto* source = g_settings_schema_source_new_from_directory (schemas.c_str(), nullptr, FALSE, nullptr);
        ASSERT_NE (source, nullptr);
        auto* schema = g_settings_schema_source_lookup (source, "org.gnome.desktop.interface", FALSE);
        // The null backend means the process's default one, here the memory backend, and the null
        // path means the schema's own. That is why readDesktopInterface sees what is written
        // through this object.
        auto* settings = g_settings_new_full (schema, nullptr, nullptr);
        g_settings_set_boolean (settings, "enable-animations", FALSE);
        g_settings_set_string (settings, "color-scheme", "prefer-dark");

        values = readDesktopInterface (schemas);
        EXPECT_EQ (desktopPreferencesFrom (values), (DesktopPreferences{true, true}));

        // The values outlive this object. Without the reset, the next test in the same process
        // would read animations as false at the same path, where it expects the default true.
        g_settings_reset (settings, "enable-animations");
        g_settings_reset (settings, "color-scheme");
        g_object_unref (settings);
        g_settings_schema_unref (schema);
        g_settings_schema_source_unref (source);
    }

    TEST (DesktopPreferences, MissingSchemaOrKeyIsUnknown)
    {
        // GSettings picks its default backend once in a process, so each test sets this before its
        // first read and can also run alone.
        g_setenv ("GSETTINGS_BACKEND", "memory", TRUE);
        test::TempFolder folder;

        auto none = readDesktopInterface (folder.path());
        EXPECT_FALSE (none.enableAnimations.has_value());
        EXPECT_FALSE (none.colorScheme.has_value());
        EXPECT_EQ (desktopPreferencesFrom (none), DesktopPreferences{});

        // GSettings aborts the program when a key is read that the schema lacks, so the reader has
        // to look for color-scheme first and still return the keys that are there.
        auto partial = readDesktopInterface (compileSchema (folder, false));
        EXPECT_EQ (partial.enableAnimations, std::optional<bool> (true));
        EXPECT_FALSE (partial.colorScheme.has_value());
    }
} // namespace
} // namespace tsh
