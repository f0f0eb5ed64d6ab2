// The X server's settings as an XSETTINGS manager publishes them: the property's bytes read in
// either byte order and when malformed, and a stand-in manager on a private Xvfb screen read and
// followed over a connection of the reader's own, also when it goes and another comes.
#include "platform/desktop/XSettings.h"
#include "support/EnvironmentChange.h"
#include "support/PrivateScreen.h"
#include "support/StandInXSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <poll.h>

namespace tsh
{
namespace
{
    using namespace test;
    using Settings = std::map<std::string, StandInXSettings::Value>;

    // The 0 and the empty text are deliberate test values: a reader that took them for "not
    // published" would fail the checks below. The map keeps its keys sorted, and the offsets
    // worked out for the malformed cases rely on that order.
    const Settings desktop{{"Net/ThemeName", std::string ("Adwaita-dark")},
                           {"Gtk/EnableAnimations", 0},
                           {"Gdk/WindowScalingFactor", 2},
                           {"Net/IconThemeName", std::string ("")}};

    TEST (XSettings, ReadsThePropertyInEitherByteOrder)
    {
        for (const auto bigEndian : {false, true})
        {
            const auto values = parseXSettings (StandInXSettings::encode (desktop, 7, bigEndian));
            EXPECT_EQ (values.text ("Net/ThemeName"), "Adwaita-dark") << bigEndian;
            EXPECT_EQ (values.integer ("Gtk/EnableAnimations"), 0) << bigEndian;
            EXPECT_EQ (values.integer ("Gdk/WindowScalingFactor"), 2) << bigEndian;
            // An empty text that was published is a value, unlike the std::nullopt given for a
            // name that is absent or holds another type.
            EXPECT_EQ (values.text ("Net/IconThemeName"), "") << bigEndian;
            EXPECT_EQ (values.integer ("Net/ThemeName"), std::nullopt) << "a text is no number";
            EXPECT_EQ (values.text ("Gtk/CursorThemeName"), std::nullopt) << "not published";
        }
        // Integers in XSETTINGS are signed 32-bit numbers, so -1 must not come back as 4294967295.
        EXPECT_EQ (parseXSettings (StandInXSettings::encode ({{"Gtk/EnableAnimations", -1}}, 1)).integer ("Gtk/EnableAnimations"),
                   -1);
    }

    TEST (XSettings, AMalformedPropertyGivesWhatWasReadBeforeTheFault)
    {
        // The malformed cases are made by damaging this one valid property, so that each differs
        // from it in a single respect.
        const auto whole = StandInXSettings::encode (desktop, 3);
        // The settings in name order: Gdk/WindowScalingFactor, Gtk/EnableAnimations, Net/IconThemeName, Net/ThemeName.
        const auto firstTwo = StandInXSettings::encode ({{"Gdk/WindowScalingFactor", 2}, {"Gtk/EnableAnimations", 0}}, 3);
        auto unknownType = whole;
        // The header has a fixed length and the first two settings are encoded the same in both
        // properties, so the length of the shorter one is the offset at which the third setting
        // begins. A setting starts with its type byte.
        unknownType[firstTwo.size()] = 9; // the third setting's type: none that XSETTINGS defines
        auto tooMany = whole;
        // The header is the byte order at 0, a serial at 4 and the number of settings at 8.
        // Changing the byte at 8 therefore alters the count alone, and the parser must stop at the
        // end of the bytes rather than trust it.
        tooMany[8] = 50; // the count says more settings than follow

        struct Case
        {
            const char* name;
            std::string bytes;
            size_t expected; // settings read
        };
        // A fault costs the setting it lies in and those after it, while the ones before stay.
        // Cutting 2 bytes off the end does reach into the last text: "Adwaita-dark" has 12
        // characters, a multiple of 4, so no padding follows it. That leaves 3 of the 4 settings.
        const std::vector<Case> cases{
            {"empty", "", 0},
            {"header cut short", whole.substr (0, 6), 0},
            {"byte order neither 0 nor 1", std::string (1, '\x05') + whole.substr (1), 0},
            {"cut inside the third setting", whole.substr (0, firstTwo.size() + 5), 2},
            {"cut inside the last text", whole.substr (0, whole.size() - 2), 3},
            {"an unknown type", unknownType, 2},
            {"a count larger than the settings", tooMany, 4},
            {"whole", whole, 4},
        };
        for (const auto& c : cases)
        {
            const auto values = parseXSettings (c.bytes);
            // Counted through the typed lookups, so a setting adds to the sum only if it was read
            // with the right type. The empty icon theme counts as well, because the test is
            // whether there is a value, not what it is.
            size_t read = 0;
            for (const auto* name : {"Gdk/WindowScalingFactor", "Gtk/EnableAnimations"})
                read += values.integer (name) ? 1 : 0;
            for (const auto* name : {"Net/IconThemeName", "Net/ThemeName"})
                read += values.text (name) ? 1 : 0;
            EXPECT_EQ (read, c.expected) << c.name;
        }
    }

    TEST (XSettings, TheAppearanceInXSettingsWords)
    {
        struct Case
        {
            const char* name;
            Settings settings;
            DesktopPreferences expected;
        };
        // The expected pair is dark, then reduced motion. The second is the reverse of what is
        // published: Gtk/EnableAnimations 0 gives true. Either a dark theme name or the dark
        // variant being asked for is enough, so a 0 for the latter does not make Adwaita-dark
        // light.
        const std::vector<Case> cases{
            {"nothing published: light and moving", {}, {false, false}},
            {"a dark theme", {{"Net/ThemeName", std::string ("Adwaita-dark")}}, {true, false}},
            {"a light theme", {{"Net/ThemeName", std::string ("Clearlooks")}}, {false, false}},
            {"the dark variant asked for",
             {{"Net/ThemeName", std::string ("Adwaita")}, {"Gtk/ApplicationPreferDarkTheme", 1}},
             {true, false}},
            {"the dark variant not asked for",
             {{"Net/ThemeName", std::string ("Adwaita-dark")}, {"Gtk/ApplicationPreferDarkTheme", 0}},
             {true, false}},
            {"animations off", {{"Gtk/EnableAnimations", 0}}, {false, true}},
            {"animations on", {{"Gtk/EnableAnimations", 1}}, {false, false}},
        };
        for (const auto& c : cases)
            EXPECT_EQ (desktopPreferencesFrom (interfaceValuesFrom (parseXSettings (StandInXSettings::encode (c.settings, 1)))),
                       c.expected)
                << c.name;
    }

    /** Dispatches the watch's events as they come until the condition holds; false when it never does. */
    bool followUntil (XSettingsWatch& watch, const std::function<bool()>& condition)
    {
        // One deadline for the whole wait, so a stream of events that do not meet the condition
        // cannot prolong it. The condition is tested before the first poll, since the values may
        // already be there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! condition())
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
            // Less than a millisecond left is cut to 0 and ends the wait. A negative number must
            // not reach poll, which would take it as no time limit.
            if (left.count() <= 0)
                return false;
            // The result of poll is not looked at: after a timeout or a signal, dispatch still
            // runs once and the next round finds the condition met or the time gone.
            pollfd ready{watch.fileDescriptor(), POLLIN, 0};
            ::poll (&ready, 1, static_cast<int> (left.count()));
            if (! watch.dispatch())
                return false;
        }
        return true;
    }

    TEST (XSettings, ReadsAndFollowsTheManagerOnTheScreen)
    {
        PrivateScreen screen;
        EXPECT_TRUE (readXSettings().empty()) << "no manager yet";
        // Opening succeeds on a screen with no manager. A null watch means there is no display to
        // follow, an empty one that nothing is published yet.
        auto watch = XSettingsWatch::open();
        ASSERT_NE (watch, nullptr);
        EXPECT_TRUE (watch->values().empty());

        {
            // A manager that starts after the reader announces itself; the reader finds it.
            StandInXSettings manager (desktop);
            // The change reaches the watch as X events, some time after the manager made it, so
            // the values are waited for and not compared at once.
            ASSERT_TRUE (followUntil (*watch, [&] { return watch->values().integer ("Gdk/WindowScalingFactor") == 2; }));
            EXPECT_EQ (readXSettings(), watch->values()) << "one read gives what the watch follows";

            manager.set ("Net/ThemeName", std::string ("Adwaita"));
            ASSERT_TRUE (followUntil (*watch, [&] { return watch->values().text ("Net/ThemeName") == "Adwaita"; }));
            manager.set ("Gtk/EnableAnimations", 1);
            ASSERT_TRUE (followUntil (*watch, [&] { return watch->values().integer ("Gtk/EnableAnimations") == 1; }));

            // A property no manager should write changes nothing the reader cannot stand.
            manager.publishRaw ("\x01garbage");
            // The 8 bytes start with a valid byte order but are shorter than the 12-byte header,
            // so no setting can be read. The watch then shows nothing instead of keeping the
            // earlier values, and must recover with the next good property.
            ASSERT_TRUE (followUntil (*watch, [&] { return watch->values().empty(); }));
            manager.set ("Net/ThemeName", std::string ("Adwaita-dark"));
            ASSERT_TRUE (followUntil (*watch, [&] { return watch->values().text ("Net/ThemeName") == "Adwaita-dark"; }));
        }
        // The manager quit: its settings went with it.
        ASSERT_TRUE (followUntil (*watch, [&] { return watch->values().empty(); }));

        // The same watch is used on purpose: it has to find a new manager after the first has
        // gone, without being opened again.
        StandInXSettings another ({{"Net/ThemeName", std::string ("Clearlooks")}});
        ASSERT_TRUE (followUntil (*watch, [&] { return watch->values().text ("Net/ThemeName") == "Clearlooks"; }));
    }

    TEST (XSettings, WithoutADisplayThereIsNothingToFollow)
    {
        EnvironmentChange noDisplay ("DISPLAY", std::nullopt);
        // With no display the watch is null, so a caller has to test for that before using it,
        // while the single read simply gives no values.
        EXPECT_EQ (XSettingsWatch::open(), nullptr);
        EXPECT_TRUE (readXSettings().empty());
    }
} // namespace
} // namespace tsh
