// The run the kill test ends with SIGKILL: the controller with the real web helper inside the demo
// world, on settings, web data and downloads in a folder the test keeps (TSH_VICTIM_HOME), doing
// one flow (TSH_VICTIM_FLOW) over and over until it is killed, with the world's fault
// TSH_VICTIM_FAULT switched on, if any. Each step it takes is printed as a
// line "milestone: …", so that the test can choose the moment.
#include "WorldFixture.h"
#include "delivery/InstallerCheck.h"
#include "platform/files/PartialFileLedger.h"

#include <iostream>

#include <unistd.h>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;

    std::filesystem::path victimHome()
    {
        auto* home = std::getenv ("TSH_VICTIM_HOME");
        return home != nullptr ? home : "";
    }

    void milestone (const std::string& what)
    {
        std::cout << "milestone: " << what << std::endl;
    }

    struct KillVictim : test::HubInWorld
    {
        KillVictim()
            : HubInWorld (victimHome())
        {
            saveFolder = home / "downloads";
            std::filesystem::create_directories (saveFolder);
        }

        PartialFileLedger partialFiles{home / "partial-files"};
        std::vector<Observation> watching;

        /** Every change of the message line and the rows' statuses is a moment to be killed at. */
        void printChanges()
        {
            watching.push_back (model().message.observe ([] (const std::string& text) { milestone ("message " + text); }));
            watching.push_back (model().downloadStatus.observe (
                [] (const auto& all)
                {
                    auto found = all.find ("kelphall");
                    milestone ("status " + (found == all.end() ? std::string ("-") : found->second));
                }));
        }

        void fetchAndSave (int cycle, bool run, const std::string& done)
        {
            // Named apart from what earlier runs saved: an existing file is never replaced.
            auto name = "Kelp Hall " + std::to_string (::getpid()) + "-" + std::to_string (cycle) + ".pkg";
            hub->fetch (installerOf ("kelphall"), run);
            saveAs (name);
            ASSERT_TRUE (said (done == "saved" ? "Saved " + name : done, 60s)) << model().message.get();
        }

        void writeSettings (int cycle)
        {
            // Large enough that a write takes a while, as the stored catalogue does.
            defaults.setData ("kill.blob", std::string (256 << 10, static_cast<char> ('a' + cycle % 26)));
            defaults.set ("kill.cycle", cycle);
            milestone ("wrote " + std::to_string (cycle));
        }

        void signOutAndIn()
        {
            milestone ("signing out");
            hub->signOut();
            ASSERT_TRUE (test::pumpUntil ([&] { return ! hub->clearingAccount; }, 30s));
            milestone ("signed out");
            ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        }
    };

    TEST_F (KillVictim, RunsItsFlowUntilKilled)
    {
        ASSERT_FALSE (home.empty()) << "started by the kill test, with TSH_VICTIM_HOME";
        const std::string flow = std::getenv ("TSH_VICTIM_FLOW") != nullptr ? std::getenv ("TSH_VICTIM_FLOW") : "";
        if (auto* fault = std::getenv ("TSH_VICTIM_FAULT"))
            world.fault (nlohmann::json::parse (fault));
        launch();
        if (! model().session.get())
            ASSERT_NO_FATAL_FAILURE (signInAsDemo());
        else
            ASSERT_TRUE (signedIn());
        printChanges();
        milestone ("ready");
        for (int cycle = 0;; ++cycle)
        {
            if (flow == "download")
                ASSERT_NO_FATAL_FAILURE (fetchAndSave (cycle, false, "saved"));
            else if (flow == "install")
                ASSERT_NO_FATAL_FAILURE (fetchAndSave (cycle, true, InstallerMessages::handedOff));
            else if (flow == "settings")
                writeSettings (cycle);
            else if (flow == "signout")
                ASSERT_NO_FATAL_FAILURE (signOutAndIn());
            else
                FAIL() << "unknown flow " << flow;
            milestone ("cycle " + std::to_string (cycle));
        }
    }
} // namespace
} // namespace tsh
