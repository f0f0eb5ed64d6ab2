// The mascot's settings: first launch, what a restart finds, what reaches the host.
#include "mascot/BuddyControl.h"
#include "platform/desktop/UserDefaults.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace tsh
{
namespace
{
    /** A host that records what the settings model asks of it through the bridge's shape. */
    struct RecordingHost
    {
        // The bridge takes plain function pointers, which carry no state, so the record has to be
        // static and is shared by all the tests here. SetUp empties it before each one.
        static inline std::vector<std::string> calls;

        // Flags are run together and the numbers stand apart. With all three first flags on,
        // activity 0, volume 25, size 150 and both last flags off, the entry reads "configure 111
        // 0 25 150 00".
        static void configure (void*, int enabled, int instruments, int singing, int activity, int volume, int size, int reduce,
                               int closeUp)
        {
            calls.push_back ("configure " + std::to_string (enabled) + std::to_string (instruments) + std::to_string (singing) +
                             " " + std::to_string (activity) + " " + std::to_string (volume) + " " + std::to_string (size) + " " +
                             std::to_string (reduce) + std::to_string (closeUp));
        }
        static void play (void*, int action) { calls.push_back ("play " + std::to_string (action)); }
        static void resize (void*) { calls.push_back ("resize"); }

        // The context pointer is null because none of the three functions looks at it. The
        // returned pointer is the one strong reference the test holds, so resetting it stands for
        // the host going away.
        static std::shared_ptr<BuddyStageLink> link()
        {
            return std::make_shared<BuddyStageLink> (BuddyStageLink{nullptr, &configure, &play, &resize});
        }
    };

    // Reads the disk directly, past the settings object, so a test sees what was really written. A
    // missing or broken file makes the parse throw, which fails the test.
    nlohmann::json storedFile (const test::TempFolder& folder)
    {
        std::ifstream in (folder / "settings.json");
        return nlohmann::json::parse (in);
    }

    struct BuddySettings : testing::Test
    {
        // Must stay above defaults: members are initialised in order, and the path of the settings
        // file is taken from this folder.
        test::TempFolder folder;
        UserDefaults defaults{folder / "settings.json"};

        void SetUp() override { RecordingHost::calls.clear(); }
    };

    TEST_F (BuddySettings, FirstLaunchShowsAPlayfulKikoAndStoresEveryKey)
    {
        BuddyControl control (defaults);
        EXPECT_TRUE (control.enabled);
        EXPECT_TRUE (control.instruments);
        EXPECT_TRUE (control.singing);
        EXPECT_FALSE (control.reduced);
        EXPECT_FALSE (control.closeUp);
        EXPECT_EQ (control.activity.get(), 1);
        EXPECT_EQ (control.volume.get(), 75);
        EXPECT_EQ (control.size.get(), 100);
        EXPECT_FALSE (control.settings);

        const auto stored = storedFile (folder);
        // The whole object is compared, so a missing key fails the test and so does an extra one,
        // such as a stored popover state.
        EXPECT_EQ (stored, (nlohmann::json{{"buddy.enabled", true},
                                           {"buddy.instruments", true},
                                           {"buddy.singing", true},
                                           {"buddy.reduceMotion", false},
                                           {"buddy.closeUp", false},
                                           {"buddy.activity", 1},
                                           {"buddy.volume", 75},
                                           {"buddy.size", 100}}));
    }

    TEST_F (BuddySettings, ChangesAreKeptAcrossARestartButThePopoverIsNot)
    {
        {
            // The inner scope ends this control before the file is opened again, so the second one
            // can't lean on anything the first still holds.
            BuddyControl control (defaults);
            control.enabled = false;
            control.closeUp = true;
            control.activity = 2;
            control.volume = 0;
            control.size = 250;
            control.settings = true;
        }
        // A second settings object on the same path has to load the file, whereas reusing defaults
        // would only prove that memory keeps its values.
        UserDefaults reopened{folder / "settings.json"};
        BuddyControl control (reopened);
        EXPECT_FALSE (control.enabled);
        EXPECT_TRUE (control.closeUp);
        EXPECT_EQ (control.activity.get(), 2);
        EXPECT_EQ (control.volume.get(), 0);
        EXPECT_EQ (control.size.get(), 250);
        EXPECT_FALSE (control.settings);
        EXPECT_EQ (storedFile (folder)["buddy.size"], 250); // an integer, as written
    }

    TEST_F (BuddySettings, StoredValuesAreTakenAsTheyAreExceptNumbersNoIntegerHolds)
    {
        test::TempFolder other;
        // Each value tests a different rule: 7 and -5 fit an integer and stay though they are odd,
        // 1e300 fits none and is limited to 300, and a text in a Boolean's place is passed over.
        other.write ("settings.json",
                     R"({"buddy.activity": 7, "buddy.volume": -5, "buddy.size": 1e300, "buddy.reduceMotion": "yes"})");
        UserDefaults edited{other / "settings.json"};
        BuddyControl control (edited);
        EXPECT_EQ (control.activity.get(), 7); // the bar never offers it, but it is the user's file
        EXPECT_EQ (control.volume.get(), -5);
        EXPECT_EQ (control.size.get(), 300); // limited to the bar's largest size
        EXPECT_FALSE (control.reduced);      // only a Boolean is a Boolean
    }

    TEST_F (BuddySettings, ApplyHandsTheHostEverySettingWithTheDesktopsReducedMotion)
    {
        BuddyControl control (defaults);
        auto host = RecordingHost::link();
        control.activity = 0;
        control.volume = 25;
        control.size = 150;

        control.apply (*host, false);
        // The user's own setting is still off here, yet the host is told to reduce motion: either
        // of the two is enough. The next call proves the other half with the desktop's wish off.
        control.apply (*host, true); // the desktop asks for less motion
        control.reduced = true;
        control.apply (*host, false); // the user's own setting
        // Each apply must give two calls in this order, the configuration first and the resize
        // after it. Only the first digit of the last pair changes, from 00 to 10, when motion is
        // reduced.
        EXPECT_EQ (RecordingHost::calls,
                   (std::vector<std::string>{"configure 111 0 25 150 00", "resize", "configure 111 0 25 150 10", "resize",
                                             "configure 111 0 25 150 10", "resize"}));
    }

    TEST_F (BuddySettings, PlayClosesThePopoverAndReachesOnlyALiveHost)
    {
        BuddyControl control (defaults);
        control.settings = true;
        control.play (BuddyAction::toggleCatch); // no host yet: only the popover closes
        EXPECT_FALSE (control.settings);
        EXPECT_TRUE (RecordingHost::calls.empty());

        auto host = RecordingHost::link();
        control.setStage (host);
        control.settings = true;
        // This first call closes the popover. The two after it find it closed already and must
        // still reach the host.
        control.play (BuddyAction::toggleCatch);
        control.play (BuddyAction::tuneAndDance);
        control.play (BuddyAction::laugh);
        EXPECT_FALSE (control.settings);
        // The numbers are the action values that cross the bridge as integers, so reordering the
        // enumeration would show up here.
        EXPECT_EQ (RecordingHost::calls, (std::vector<std::string>{"play 1", "play 2", "play 3"}));

        // This drops the last strong reference. The control may therefore hold the stage only
        // weakly: a shared pointer of its own would keep the link alive, and a fourth call would
        // be recorded.
        host.reset(); // the mascot layer was removed
        control.play (BuddyAction::tuneAndDance);
        EXPECT_EQ (RecordingHost::calls.size(), 3u);
        EXPECT_FALSE (control.hasStage());
    }
} // namespace
} // namespace tsh
