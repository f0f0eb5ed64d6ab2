// Killed at any moment: a run of the controller with the real web helper (tsh-kill-victim) is
// ended with SIGKILL at a random step of downloads, installations, settings writes or sign-out,
// many times over the same settings, web data and downloads. After each kill, the next run must
// find the settings readable, no file under a final name that is not whole, no hidden partial file
// left, and a session that is either restored or signed out. Runs inside the world (site/world).
#include "WorldFixture.h"
#include "platform/files/PartialFileLedger.h"
#include "site/SessionFlags.h"
#include "support/PrivateSessionBus.h"
#include "support/ProcessList.h"

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace tsh
{
namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    using test::pumpUntil;

    constexpr std::int64_t largeSize = 3 << 20;

    std::string contents (const fs::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return {std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>()};
    }

    /** The seed printed with every failure, so that a run can be repeated: TSH_KILL_SEED, else a fresh one. */
    unsigned seed()
    {
        static const unsigned chosen = std::getenv ("TSH_KILL_SEED") != nullptr
                                           ? static_cast<unsigned> (std::stoul (std::getenv ("TSH_KILL_SEED")))
                                           : std::random_device{}();
        return chosen;
    }

    int rounds()
    {
        return std::getenv ("TSH_KILL_ROUNDS") != nullptr ? std::stoi (std::getenv ("TSH_KILL_ROUNDS")) : 6;
    }

    /** The processes started by one, and theirs (the web helper and WebKit's). */
    std::vector<pid_t> descendantsOf (pid_t root)
    {
        std::vector<pid_t> family{root};
        for (size_t i = 0; i < family.size(); ++i)
            for (const auto& child : test::childProcesses (family[i]))
                family.push_back (child.pid);
        family.erase (family.begin());
        return family;
    }

    /** The routes the site was asked for since the log was emptied, for a failure's message. */
    std::string routesAsked()
    {
        std::string text;
        for (const auto& request : test::WorldControl{}.call ("GET", "/requests"))
            text += " " + request.value ("route", std::string ("?"));
        return text;
    }

    /** The processes this one started and theirs, with their states, for a failure's message. */
    std::string processesBelowThisOne()
    {
        std::string text;
        for (auto pid : descendantsOf (::getpid()))
            if (auto listed = test::listedProcess (pid))
                text += " " + listed->name + "(" + std::to_string (pid) + " " + listed->state + ")";
        return text;
    }

    bool ended (pid_t pid)
    {
        auto listed = test::listedProcess (pid);
        return ! listed || listed->zombie();
    }

    struct KilledInWorld : testing::Test
    {
        test::WorldControl world;
        test::TempFolder home;
        std::mt19937 random{seed()};
        int sweptPartials = 0; // hidden files the kills left and the next runs removed

        void SetUp() override
        {
            ASSERT_FALSE (world.base.empty()) << "runs inside the demo world (site/world)";
            ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");
            world.clearFaults();
            fs::create_directories (home / "downloads");
            std::cout << "kill seed " << seed() << " (TSH_KILL_SEED repeats it)\n";
        }

        /**
            Starts a run of the flow and kills it at one of its steps, chosen at random among the
            first `steps` after it is ready, and a few milliseconds into that step.
        */
        void killDuring (const std::string& flow, int steps, const nlohmann::json& fault = {})
        {
            ::setenv ("TSH_VICTIM_HOME", home.path().c_str(), 1);
            ::setenv ("TSH_VICTIM_FLOW", flow.c_str(), 1);
            if (fault.is_null())
                ::unsetenv ("TSH_VICTIM_FAULT");
            else
                ::setenv ("TSH_VICTIM_FAULT", fault.dump().c_str(), 1);
            test::LineReadingProcess victim (TSH_KILL_VICTIM, {"--gtest_filter=KillVictim.*"});
            std::vector<std::string> printed; // what it said, for the failure's message
            auto nextLine = [&] (std::chrono::milliseconds limit)
            {
                auto line = victim.nextLine (limit);
                if (line)
                    printed.push_back (*line);
                return line;
            };
            auto said = [&]
            {
                std::string text;
                for (auto i = printed.size() > 40 ? printed.size() - 40 : 0; i < printed.size(); ++i)
                    text += "\n  " + printed[i];
                return text;
            };
            bool ready = false;
            while (! ready)
            {
                auto line = nextLine (90s);
                ASSERT_TRUE (line) << "the run never got ready:" << said();
                ready = *line == "milestone: ready";
            }

            const int step = std::uniform_int_distribution<int> (1, steps) (random);
            for (int seen = 0; seen < step;)
            {
                auto line = nextLine (60s);
                ASSERT_TRUE (line) << "the run ended or stopped before step " << step << ":" << said();
                seen += line->starts_with ("milestone: ") ? 1 : 0;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (std::uniform_int_distribution<int> (0, 25) (random)));
            const auto helpers = descendantsOf (victim.pid());
            victim.end (SIGKILL);
            std::cout << flow << ": killed at step " << step << " (" << printed.back() << ")\n";

            // The web helper and WebKit's processes see the program go and end with it.
            for (auto pid : helpers)
            {
                auto name = test::listedProcess (pid).value_or (test::ListedProcess{}).name;
                EXPECT_TRUE (pumpUntil ([&] { return ended (pid); }, 30s)) << name << " (" << pid << ") outlived the kill";
            }
        }

        /** The files under their final names in the downloads folder; once the next run started, no hidden one may be left. */
        std::vector<fs::path> savedFiles()
        {
            std::vector<fs::path> saved;
            for (const auto& name : test::TempFolder::entriesOf (home / "downloads"))
            {
                EXPECT_FALSE (name.starts_with (".")) << name << " was left behind";
                if (! name.starts_with ("."))
                    saved.push_back (home / "downloads" / name);
            }
            return saved;
        }

        /** What a run of the program finds after the kill. */
        void nextRunFindsItsFilesSound()
        {
            UserDefaults defaults (home / "settings.json");
            EXPECT_FALSE (defaults.loadedDamagedFile());
            EXPECT_FALSE (defaults.keepsUnreadableFile());
            for (const auto& name : home.entries())
                EXPECT_TRUE (name == "settings.json" || name == "web" || name == "downloads" || name == "partial-files")
                    << name << " was left beside the settings";

            for (const auto& name : test::TempFolder::entriesOf (home / "downloads"))
                sweptPartials += PartialFileLedger::isPartialName (name) ? 1 : 0;
            PartialFileLedger ledger (home / "partial-files");
            EXPECT_TRUE (test::TempFolder::entriesOf (home / "partial-files").empty());

            sessionIsRestoredOrSignedOut (defaults);
        }

        void sessionIsRestoredOrSignedOut (UserDefaults& defaults)
        {
            BundleResources resources{TSH_BUILD_RESOURCES};
            auto http = makeCurlHttpClient();
            world.call ("DELETE", "/requests");
            auto engine = makeHelperWebEngine (helperBesideExecutable(), (home / "web").string());
            {
                Hub hub ({defaults, resources, *http, [] {}, LibraryState::catalogueURL(), engine.get()});
                hub.applicationDidFinishLaunching();
                auto& model = hub.model();
                auto decided = [&]
                {
                    if (hub.clearingAccount)
                        return false;
                    if (defaults.boolFor (SessionFlags::rememberAccount))
                        return model.session.get().has_value() && model.message.get() == "Account verified.";
                    return ! model.session.get().has_value();
                };
                EXPECT_TRUE (pumpUntil (decided, 60s))
                    << "remembered " << defaults.boolFor (SessionFlags::rememberAccount) << ", session "
                    << model.session.get().has_value() << ", message " << model.message.get()
                    << "; processes:" << processesBelowThisOne() << "; the site was asked for:" << routesAsked();
                EXPECT_FALSE (defaults.contains (SessionFlags::logoutPending));
            }
            test::pumpPending();
        }
    };

    TEST_F (KilledInWorld, DuringDownloads)
    {
        const nlohmann::json large{{"kind", "large"}, {"size", largeSize}, {"rate", 6 << 20}};
        for (int round = 0; round < rounds(); ++round)
        {
            ASSERT_NO_FATAL_FAILURE (killDuring ("download", 40, large));
            ASSERT_NO_FATAL_FAILURE (nextRunFindsItsFilesSound());
            for (const auto& file : savedFiles())
                EXPECT_EQ (fs::file_size (file), static_cast<std::uintmax_t> (largeSize)) << file << " is not whole";
            ASSERT_FALSE (HasFailure()) << "round " << round << ", seed " << seed();
        }
        std::cout << "the next runs removed " << sweptPartials << " hidden files the kills left\n";
    }

    TEST_F (KilledInWorld, DuringInstallations)
    {
        std::optional<std::string> whole;
        for (int round = 0; round < rounds(); ++round)
        {
            ASSERT_NO_FATAL_FAILURE (killDuring ("install", 12));
            ASSERT_NO_FATAL_FAILURE (nextRunFindsItsFilesSound());
            for (const auto& file : savedFiles())
            {
                // The first package that was handed off is the whole file; every other is the same.
                auto bytes = contents (file);
                if (! whole && ! test::WorldControl::opened().empty())
                    whole = contents (test::WorldControl::opened().front());
                if (whole)
                {
                    EXPECT_EQ (bytes, *whole) << file << " is not whole";
                }
            }
            ASSERT_FALSE (HasFailure()) << "round " << round << ", seed " << seed();
        }
        EXPECT_TRUE (whole) << "no run got as far as a hand-off";
    }

    TEST_F (KilledInWorld, DuringSettingsWrites)
    {
        for (int round = 0; round < rounds(); ++round)
        {
            ASSERT_NO_FATAL_FAILURE (killDuring ("settings", 30));
            UserDefaults defaults (home / "settings.json");
            ASSERT_TRUE (defaults.numberFor ("kill.cycle").has_value());
            auto cycle = static_cast<int> (*defaults.numberFor ("kill.cycle"));
            // The blob and the cycle are written one after the other: the blob is this cycle's or the next's.
            auto blob = defaults.dataFor ("kill.blob").value_or ("");
            EXPECT_EQ (blob.size(), size_t (256 << 10));
            EXPECT_TRUE (! blob.empty() && (blob[0] == 'a' + cycle % 26 || blob[0] == 'a' + (cycle + 1) % 26)) << cycle;
            ASSERT_NO_FATAL_FAILURE (nextRunFindsItsFilesSound());
            ASSERT_FALSE (HasFailure()) << "round " << round << ", seed " << seed();
        }
    }

    TEST_F (KilledInWorld, DuringSignOut)
    {
        for (int round = 0; round < rounds(); ++round)
        {
            ASSERT_NO_FATAL_FAILURE (killDuring ("signout", 10));
            ASSERT_NO_FATAL_FAILURE (nextRunFindsItsFilesSound());
            ASSERT_FALSE (HasFailure()) << "round " << round << ", seed " << seed();
        }
    }
} // namespace
} // namespace tsh
