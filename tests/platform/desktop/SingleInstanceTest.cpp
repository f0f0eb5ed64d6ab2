// One running program per settings, between real processes: the lock, its release when the holder
// is killed, and the raise request from a later launch to the holder.
#include "platform/desktop/SingleInstance.h"
#include "support/PrivateSessionBus.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace tsh
{
namespace
{
    using namespace test;
    using Role = SingleInstance::Role;

    /** Another launch claiming the instance for these settings in this folder: it prints its role first. */
    struct Probe
    {
        // The order matters: the probe takes the lock folder as its first argument and the
        // settings file as its second, and leaves with 2 for any other count.
        Probe (const std::filesystem::path& folder, const std::filesystem::path& settings)
            : process (TSH_INSTANCE_PROBE, {folder.string(), settings.string()})
        {
        }

        // A missing line becomes a text no probe prints, so a comparison fails with something
        // readable.
        std::string line() { return process.nextLine().value_or ("(nothing)"); }

        LineReadingProcess process;
    };

    struct OneInstance : testing::Test
    {
        TempFolder folder;
        std::filesystem::path settings = folder / "config" / "settings.json";
        // Not created here: the first claim has to make the folder itself.
        std::filesystem::path locks = folder / "runtime" / "tindle-sounds-hub";

        /** A holder in another process, once it has claimed the instance. */
        std::unique_ptr<Probe> holder (const std::filesystem::path& in)
        {
            auto probe = std::make_unique<Probe> (in, settings);
            // The probe prints "first" only after it has begun to serve, so once this line is read
            // both the lock and the answering of requests are in place. EXPECT rather than ASSERT,
            // since a fatal assertion cannot be used in a function that returns a value.
            EXPECT_EQ (probe->line(), "first");
            return probe;
        }
    };

    TEST_F (OneInstance, TheLockIsHeldByOneProcessAtATime)
    {
        auto first = holder (locks);
        SingleInstance here ({locks}, {settings});
        EXPECT_EQ (here.role(), Role::later);
        Probe third (locks, settings);
        EXPECT_EQ (third.line(), "later");
    }

    TEST_F (OneInstance, AHolderKilledLeavesTheNextLaunchFree)
    {
        auto first = holder (locks);
        // SIGKILL lets no destructor or handler run: the lock has to go with the process, and the
        // socket file stays behind for the next claim to deal with.
        first->process.end (SIGKILL);
        SingleInstance here ({locks}, {settings});
        EXPECT_EQ (here.role(), Role::first) << here.problem();
        EXPECT_TRUE (here.problem().empty()) << "the dead holder's socket is replaced: " << here.problem();
        // Shows that the lock was really taken over, not merely reported as such.
        Probe next (locks, settings);
        EXPECT_EQ (next.line(), "later");
    }

    TEST_F (OneInstance, ProgramsOnOtherSettingsRunSideBySide)
    {
        auto first = holder (locks);
        // The same lock folder with another settings path: the path decides who competes with
        // whom.
        SingleInstance other ({locks}, {folder / "other-config" / "settings.json"});
        EXPECT_EQ (other.role(), Role::first);
    }

    TEST_F (OneInstance, ALaterLaunchAsksTheHolderToRaiseItsWindow)
    {
        auto first = holder (locks);
        SingleInstance here ({locks}, {settings});
        ASSERT_EQ (here.role(), Role::later);
        EXPECT_TRUE (here.askToRaise());
        EXPECT_EQ (first->line(), "raise requested");
    }

    TEST_F (OneInstance, TheHolderAnswersOnAThreadOfItsOwn)
    {
        SingleInstance here ({locks}, {settings});
        ASSERT_EQ (here.role(), Role::first);
        // Atomic because the callback counts on the serving thread while the test reads here.
        std::atomic<int> raised = 0;
        auto requests = here.serve ([&] { ++raised; });
        ASSERT_NE (requests, nullptr);
        for (int launch = 1; launch <= 2; ++launch)
        {
            Probe later (locks, settings);
            EXPECT_EQ (later.line(), "later");
            EXPECT_EQ (later.line(), "raised");
            // The probe prints "raised" only when askToRaise has returned true, so by then the
            // count must already be 1 after the first launch and 2 after the second.
            EXPECT_EQ (raised, launch) << "the answer comes after the request was handed on";
        }
        // Ends the answering but not the claim: the instance still holds the lock, so the next
        // launch is "later" and yet gets no answer.
        requests.reset();
        Probe unanswered (locks, settings);
        EXPECT_EQ (unanswered.line(), "later");
        EXPECT_EQ (unanswered.line(), "unreachable") << "no answer once the requests have gone";
    }

    TEST_F (OneInstance, AHolderThatCannotBeReachedStillKeepsTheLock)
    {
        auto first = holder (locks);
        // Files of one instance share a stem, so whichever entry is listed first yields the
        // socket's name.
        std::filesystem::remove (locks / (std::filesystem::directory_iterator (locks)->path().stem().string() + ".socket"));
        SingleInstance here ({locks}, {settings});
        EXPECT_EQ (here.role(), Role::later);
        EXPECT_FALSE (here.askToRaise());
    }

    TEST_F (OneInstance, AFolderTooDeepForASocketAddressStillServes)
    {
        // A Unix socket address on Linux has room for 108 bytes. Each pass adds 35 characters, so
        // the path ends at 200 or more, well past that.
        auto deep = folder.path();
        while (deep.string().size() < 200)
            deep /= "a-folder-whose-name-is-rather-long";
        auto first = holder (deep);
        SingleInstance here ({deep}, {settings});
        ASSERT_EQ (here.role(), Role::later);
        EXPECT_TRUE (here.askToRaise());
        EXPECT_EQ (first->line(), "raise requested");
    }

    TEST_F (OneInstance, TheFallbackFolderTakesTheLockWhereTheFirstCannot)
    {
        // A path below a regular file can never become a folder, whatever rights the user has.
        const auto blocked = folder.write ("a-file", "not a folder") / "tindle-sounds-hub";
        const auto fallback = folder / "config";
        // The holder knows only the fallback, while the next claim tries the blocked folder first;
        // both must end at the same lock.
        auto first = holder (fallback);
        SingleInstance here ({blocked, fallback}, {settings});
        EXPECT_EQ (here.role(), Role::later) << here.problem();

        // With no folder left to try, the instance runs without a lock and its problem names the
        // path that failed.
        SingleInstance nowhere ({blocked}, {folder / "elsewhere.json"});
        EXPECT_EQ (nowhere.role(), Role::unguarded);
        EXPECT_NE (nowhere.problem().find ("a-file"), std::string::npos) << nowhere.problem();
    }
} // namespace
} // namespace tsh
