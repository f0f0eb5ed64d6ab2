// The controller tells a finished download on the desktop when its window is not the active one,
// through a stand-in notification daemon on a private session bus; activating the notification
// raises the window. Failed transfers and installations that were refused, not opened or not
// verified are told the same way, with their failure's message.
#include "BuildSettings.h"
#include "delivery/InstallerCheck.h"
#include "delivery/Transfer.h"
#include "records/HubIssue.h"
#include "support/MessagePump.h"
#include "support/PrivateSessionBus.h"
#include "support/app/HubWithoutHelper.h"
#include "support/app/WindowActivation.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace tsh
{
namespace
{
    constexpr auto notificationDaemon = R"json({
        "name": "org.freedesktop.Notifications",
        "objects": {"/org/freedesktop/Notifications": {"org.freedesktop.Notifications": {
            "Notify": {"in": ["s", "u", "s", "s", "s", "as", "a{sv}", "i"], "out": ["u"], "reply": "(uint32 7,)"}}}}
    })json";

    struct NotifyingHub : testing::Test, test::HubWithoutHelperParts
    {
        // GSettings in memory: dconf's own connection to the test's bus would end the process with the bus.
        bool backendSet = (::setenv ("GSETTINGS_BACKEND", "memory", 1), true);
        // Before the controller: its notifications use the bus the environment names when they are made.
        test::PrivateSessionBus bus;
        test::StandInService daemon{notificationDaemon};
        /** Another window of the program's screen, which takes the focus from the main window. */
        juce::DocumentWindow cover{"Cover", juce::Colours::grey, 0};

        void SetUp() override
        {
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "window tests run under an X server (Xvfb)";
            launch();
            cover.setBounds (0, 0, 300, 200);
            ASSERT_EQ (test::activate (*hub->window()), "");
        }

        // The controller goes before the bus and the services its clients speak to.
        void TearDown() override { end(); }

        bool active() const { return hub->window()->isActiveWindow(); }

        void coverTheWindow()
        {
            cover.setVisible (true);
            ASSERT_EQ (test::activate (cover), "");
            ASSERT_TRUE (test::pumpUntil ([this] { return ! active(); }));
        }

        /** What a transfer that saved its file tells the controller last. */
        void finishDownload (const std::string& name) { hub->completed (folder / name, std::nullopt, false); }
    };

    bool has (const std::string& call, const std::string& part)
    {
        return call.find (part) != std::string::npos;
    }

    /** The summary and body of a Notify call, as the daemon received them (its arguments in GVariant text). */
    std::pair<std::string, std::string> titleAndBody (const std::string& call)
    {
        const auto text = nlohmann::json::parse (call).at ("arguments").get<std::string>();
        std::unique_ptr<GVariant, decltype (&g_variant_unref)> arguments (
            g_variant_parse (nullptr, text.c_str(), nullptr, nullptr, nullptr), &g_variant_unref);
        if (! arguments || ! g_variant_is_of_type (arguments.get(), G_VARIANT_TYPE ("(susssasa{sv}i)")))
            return {};
        const gchar *title = nullptr, *body = nullptr;
        g_variant_get_child (arguments.get(), 3, "&s", &title);
        g_variant_get_child (arguments.get(), 4, "&s", &body);
        return {title, body};
    }

    TEST_F (NotifyingHub, AFinishedDownloadIsNotifiedWhileTheWindowIsInactiveAndActivatingItRaisesTheWindow)
    {
        finishDownload ("Kelp-Hall-2.4.pkg");
        EXPECT_EQ (hub->model().message.get(), "Saved Kelp-Hall-2.4.pkg");

        coverTheWindow();
        finishDownload ("Glasswing-1.0.pkg");
        EXPECT_EQ (hub->model().message.get(), "Saved Glasswing-1.0.pkg");
        // The notifications go in order: the first the daemon gets is this one's, none came for the first download.
        auto call = daemon.nextCall();
        ASSERT_TRUE (call.has_value());
        EXPECT_TRUE (has (*call, "'Download finished', 'Saved Glasswing-1.0.pkg'")) << *call;

        daemon.emit ("/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked", "(uint32 7, 'default')");
        EXPECT_TRUE (test::pumpUntil ([this] { return active(); })) << "the main window is raised with the focus";

        // Active again: nothing; inactive: one notification for each.
        finishDownload ("Swellforge-3.2.pkg");
        coverTheWindow();
        finishDownload ("Lanternverb-1.6.pkg");
        call = daemon.nextCall();
        ASSERT_TRUE (call.has_value());
        EXPECT_TRUE (has (*call, "'Saved Lanternverb-1.6.pkg'")) << *call;
    }

    TEST_F (NotifyingHub, FailedTransfersAndInstallationsAreNotifiedWithTheirMessage)
    {
        const auto package = folder / "Unsigned-1.0.pkg";
        std::ofstream (package) << "not a signed package";
        const auto refusal = checkInstaller (package, build::installerSigner);
        ASSERT_TRUE (refusal.has_value()) << "an unsigned package is refused";

        const auto archive = folder / "Swellforge-1.3.0.zip";
        std::ofstream (archive) << "not a zip archive";
        ASSERT_FALSE (EffectDownload::catalogue().empty()) << "the built-in list of verified releases";
        const auto release = EffectDownload::catalogue().front();
        std::string unverified;
        try
        {
            release.unpack (archive);
        }
        catch (const HubIssue& issue)
        {
            unverified = issue.message();
        }
        ASSERT_FALSE (unverified.empty()) << "a broken archive fails its verification";

        // While the window is active, a failure is seen there: nothing is posted.
        hub->transferFailed (TransferMessages::interrupted ("lanternverb"));
        EXPECT_EQ (hub->model().message.get(), "Download interrupted for lanternverb. Try again from your library.");

        struct Case
        {
            const char* name;
            std::function<void()> end;
            std::string title, body;
        };
        const std::vector<Case> cases{
            {"an interrupted transfer", [&] { hub->transferFailed (TransferMessages::interrupted ("kelphall")); },
             "Download failed", "Download interrupted for kelphall. Try again from your library."},
            {"a transfer the server had no file for", [&] { hub->transferFailed (TransferMessages::unavailable ("glasswing")); },
             "Download failed", "Download unavailable for glasswing. Refresh the library to retry."},
            {"a refused installation", [&] { hub->install (package); }, InstallerMessages::unavailableTitle, refusal->reason},
            {"a download that failed its verification", [&] { hub->completed (archive, release, false); },
             InstallerMessages::verificationFailedTitle, unverified},
        };
        for (const auto& c : cases)
        {
            if (active())
                coverTheWindow();
            c.end();
            // The installation's checks end on a worker, and their end reaches the window through its loop.
            std::optional<std::string> call;
            ASSERT_TRUE (test::pumpUntil ([&] { return (call = daemon.nextCall (std::chrono::milliseconds (10))).has_value(); }))
                << c.name;
            EXPECT_EQ (titleAndBody (*call), std::make_pair (c.title, c.body)) << c.name;
        }
    }
} // namespace
} // namespace tsh
