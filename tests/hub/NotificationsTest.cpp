// The controller tells a finished download on the desktop when its window is not the active one,
// through a stand-in notification daemon on a private session bus; activating the notification
// raises the window.
#include "support/MessagePump.h"
#include "support/PrivateSessionBus.h"
#include "support/app/HubWithoutHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
            hub->window()->toFront (true);
            ASSERT_TRUE (test::pumpUntil ([this] { return active(); }));
        }

        // The controller goes before the bus and the services its clients speak to.
        void TearDown() override { end(); }

        bool active() const { return hub->window()->isActiveWindow(); }

        void coverTheWindow()
        {
            cover.setVisible (true);
            cover.toFront (true);
            ASSERT_TRUE (test::pumpUntil ([this] { return ! active(); }));
        }

        /** What a transfer that saved its file tells the controller last. */
        void finishDownload (const std::string& name) { hub->completed (folder / name, std::nullopt, false); }
    };

    bool has (const std::string& call, const std::string& part)
    {
        return call.find (part) != std::string::npos;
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
} // namespace
} // namespace tsh
