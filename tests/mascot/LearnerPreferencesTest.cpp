// The learner's preferences file: read once, never written, every value limited to its range.
#include "mascot/LearnerPreferences.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace tn::ui
{
namespace
{
    // Each call uses a folder and a preferences object of its own, so no document can colour the
    // result of the next. The result is returned by value and doesn't need the file any more.
    LearnerPreferences read (const std::string& text)
    {
        tsh::test::TempFolder folder;
        LearnerPreferences preferences;
        preferences.load (folder.write ("learner-preferences.json", text));
        return preferences;
    }

    // Builds a JSON array of numbered texts: a count of 2 with "track" gives ["track0","track1"],
    // and a count of 0 gives []. The prefix is not escaped, so it must not hold quotes or
    // backslashes.
    std::string arrayOfTexts (int count, const char* prefix)
    {
        std::string json = "[";
        for (int i = 0; i < count; ++i)
            json += (i > 0 ? ",\"" : "\"") + std::string (prefix) + std::to_string (i) + "\"";
        return json + "]";
    }

    TEST (LearnerPreferences, DocumentsThatAreNotObjectsKeepEveryDefault)
    {
        const LearnerPreferences defaults;
        // The cut-off object matters most: it names a size of 20 before it breaks off. Had that
        // part been used, the size would be 50, the lower limit, and not the default.
        for (const char* text : {"", "[1, 2, 3]", "{\"mascotSize\": 20", "\"text\"", "42", "\x01\x02garbage"})
        {
            // The full name is needed because the new variable hides the function of the same
            // name, even within its own initialiser.
            const auto read = tn::ui::read (text);
            EXPECT_EQ (read.size, defaults.size) << text;
            EXPECT_EQ (read.goal, defaults.goal) << text;
            EXPECT_EQ (read.activity, defaults.activity) << text;
            EXPECT_TRUE (read.instruments) << text;
        }

        tsh::test::TempFolder folder;
        // A file that doesn't exist is no error either: load returns and the members keep the
        // values they were built with.
        LearnerPreferences missing;
        missing.load (folder / "absent.json");
        EXPECT_EQ (missing.volume, 75);
        EXPECT_EQ (missing.pace, "15 minutes");
    }

    TEST (LearnerPreferences, NumbersAreLimitedToTheirRanges)
    {
        struct Case
        {
            const char* json;
            // A pointer to member lets each row name the field it checks, so one loop serves size,
            // activity, volume and text size alike.
            int LearnerPreferences::*field;
            int expected;
        };
        // The rows show sizes held to 50 to 300, activity to 0 to 2, volume to at most 100 and
        // text size to 14 to 22. Limiting has to come before narrowing to int: the low 32 bits of
        // -9223372036854775807 are 1, which would pass as a valid activity, where 0 is expected. A
        // value of the wrong kind is not the same as a missing one: the array gives volume 0, not
        // the default 75.
        const Case cases[] = {
            {R"({"mascotSize": 20})", &LearnerPreferences::size, 50},
            {R"({"mascotSize": 1e300})", &LearnerPreferences::size, 300},
            {R"({"mascotSize": "180"})", &LearnerPreferences::size, 180}, // a numeric text
            {R"({"mascotActivity": 7})", &LearnerPreferences::activity, 2},
            {R"({"mascotActivity": -9223372036854775807})", &LearnerPreferences::activity, 0},
            {R"({"mascotActivity": 1.9})", &LearnerPreferences::activity, 1}, // truncated
            {R"({"mascotVolume": 140})", &LearnerPreferences::volume, 100},
            {R"({"mascotVolume": true})", &LearnerPreferences::volume, 1},
            {R"({"mascotVolume": [1]})", &LearnerPreferences::volume, 0},
            {R"({"textSize": 30})", &LearnerPreferences::textSize, 22},
            {R"({"textSize": 3})", &LearnerPreferences::textSize, 14},
            {R"({})", &LearnerPreferences::size, 100}, // missing: the fixed fallback
        };
        for (const auto& c : cases)
            EXPECT_EQ (read (c.json).*c.field, c.expected) << c.json;
    }

    TEST (LearnerPreferences, ListsAreCappedAndWrongElementsSkipped)
    {
        // Both lists are longer than their caps, 20 against 12 and 1500 against 1000. The last
        // names checked below, track11 and banner999, show that the first entries are kept and the
        // tail is dropped.
        const auto preferences =
            read (std::string (R"({"recentFiles": )") + arrayOfTexts (20, "track") + R"(, "openBanners": )" +
                  arrayOfTexts (1500, "banner") + R"(, "foundationViews": {"mixing": {"selected": -3, "open": true},
                                          "drums": {"selected": 40}, "odd": 5, "bass": {"selected": "7"}}})");
        ASSERT_EQ (preferences.recentFiles.size(), 12u);
        EXPECT_EQ (preferences.recentFiles.front(), "track0");
        EXPECT_EQ (preferences.recentFiles.back(), "track11");
        ASSERT_EQ (preferences.openBanners.size(), 1000u);
        EXPECT_EQ (preferences.openBanners.back(), "banner999");

        EXPECT_EQ (preferences.foundationViews.size(), 3u); // "odd" is not an object
        // The selection is limited to 0 to 16, so -3 becomes 0 and 40 becomes 16, while the text
        // "7" is read as a number. A view that doesn't say whether it is open counts as closed.
        EXPECT_EQ (preferences.foundationViews.at ("mixing"), (LearnerPreferences::FoundationView{0, true}));
        EXPECT_EQ (preferences.foundationViews.at ("drums"), (LearnerPreferences::FoundationView{16, false}));
        EXPECT_EQ (preferences.foundationViews.at ("bass"), (LearnerPreferences::FoundationView{7, false}));

        // Elements that are not texts are left out without a gap and without ending the list, so
        // "b" is still found after the null. Banners also lose their duplicates: "x" is kept once.
        // An array where the views' object belongs gives no views.
        const auto mixed =
            read (R"({"recentFiles": [1, "a", null, "b"], "openBanners": ["x", "x", 3, "y"], "foundationViews": [1]})");
        EXPECT_EQ (mixed.recentFiles, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ (mixed.openBanners, (std::vector<std::string>{"x", "y"}));
        EXPECT_TRUE (mixed.foundationViews.empty());
    }

    TEST (LearnerPreferences, TextsAndFlagsFallBackAsTheFileSays)
    {
        // Flags are read leniently: the number 1 and the text "true" both switch one on. Flags the
        // document leaves out keep their defaults, which is on for singing and off for graphite.
        const auto preferences = read (R"({"name": "Robin", "goal": "Finish an EP", "mascotInstruments": false,
                                          "mascotCloseUp": 1, "reducedMotion": true, "lightSkin": "true"})");
        EXPECT_EQ (preferences.name, "Robin");
        EXPECT_EQ (preferences.goal, "Finish an EP");
        EXPECT_EQ (preferences.interest, "Electronic"); // missing: the current value stays
        EXPECT_FALSE (preferences.instruments);
        EXPECT_TRUE (preferences.singing);
        EXPECT_TRUE (preferences.closeUp);
        EXPECT_TRUE (preferences.reducedMotion);
        EXPECT_TRUE (preferences.lightSkin);
        EXPECT_FALSE (preferences.graphite);
    }

    /** A document that sets the mascot's size, padded with spaces to the given length. */
    std::string paddedDocument (std::size_t length)
    {
        std::string text = R"({"mascotSize": 200})";
        // JSON allows spaces after the document, so padding changes the length and not the
        // meaning. A length shorter than the text would cut it off and make it invalid.
        text.resize (length, ' ');
        return text;
    }

    // Whatever is in the file's place, the window opening is not held up by it: the load returns
    // (the test waits on it, bounded by its own time-out) and the defaults stay.
    TEST (LearnerPreferences, WhatCannotBeReadIsNeverWaitedForAndKeepsTheDefaults)
    {
        auto kinds = tsh::test::unreadableFileKinds();
        // This document would parse well, so its length alone must turn it away. It is one byte
        // longer than the one at the end of this test, which is accepted, and together they pin
        // the limit exactly.
        kinds.push_back ({"a good document one byte too long", [] (const auto& file)
                          { std::ofstream (file, std::ios::binary) << paddedDocument (LearnerPreferences::largestFile + 1); }});

        const LearnerPreferences defaults;
        for (const auto& kind : kinds)
        {
            // Adds the kind to any failure message, since all kinds run through the same checks.
            SCOPED_TRACE (kind.why);
            tsh::test::TempFolder folder;
            const auto file = folder / "learner-preferences.json";
            // Declared after the folder and so destroyed before it, which means the folder still
            // exists while this object is taken down.
            tsh::test::UnreadableFile unreadable (kind, file);

            LearnerPreferences preferences;
            preferences.load (file);
            // The size tells whether the overlong document was read after all: it would then be
            // 200.
            EXPECT_EQ (preferences.size, defaults.size);
            EXPECT_EQ (preferences.volume, defaults.volume);
            EXPECT_EQ (preferences.goal, defaults.goal);
            EXPECT_TRUE (preferences.instruments);
        }

        // The largest file that is read is read whole.
        EXPECT_EQ (read (paddedDocument (LearnerPreferences::largestFile)).size, 200);
    }

    TEST (LearnerPreferences, TheFileLivesInTheUsersDataFolder)
    {
        tsh::test::TempFolder folder;
        // The environment belongs to the whole process, so HOME is copied before it is changed and
        // put back at the end. The copy is a string because the pointer from getenv may not
        // outlast a later setenv.
        const std::string home = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
        ::setenv ("XDG_DATA_HOME", folder.path().c_str(), 1);
        EXPECT_EQ (LearnerPreferences::file(), folder / "Tindle Sounds Hub" / "learner-preferences.json");
        ::setenv ("XDG_DATA_HOME", "relative/ignored", 1);
        ::setenv ("HOME", "/home/robin", 1);
        // A relative XDG_DATA_HOME doesn't count, as the XDG rules ask, so the path is built from
        // HOME and .local/share.
        EXPECT_EQ (LearnerPreferences::file(),
                   std::filesystem::path ("/home/robin/.local/share/Tindle Sounds Hub/learner-preferences.json"));
        ::unsetenv ("XDG_DATA_HOME");
        ::setenv ("HOME", home.c_str(), 1);
    }
} // namespace
} // namespace tn::ui
