// Notifications through a stand-in XDG portal and a stand-in notification daemon on a private
// session bus: where each goes, what it carries, and which activations call back.
#include "platform/desktop/DesktopNotifications.h"
#include "support/MessagePump.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <regex>

namespace tsh
{
namespace
{
    using namespace test;

    // Each path and interface must match the JSON descriptions below, because setReply and emit
    // use them to address an object the description has already declared.
    constexpr auto portalPath = "/org/freedesktop/portal/desktop", portalInterface = "org.freedesktop.portal.Notification";
    constexpr auto daemonPath = "/org/freedesktop/Notifications", daemonInterface = "org.freedesktop.Notifications";

    // The empty tuple in reply means the call succeeds and returns nothing, which is what the
    // client has to see before it leaves the daemon out.
    constexpr auto portalWithNotifications = R"json({
        "name": "org.freedesktop.portal.Desktop",
        "objects": {"/org/freedesktop/portal/desktop": {"org.freedesktop.portal.Notification": {
            "AddNotification": {"in": ["s", "a{sv}"], "reply": "()"}}}}
    })json";
    /** A portal that answers for other interfaces only. */
    constexpr auto portalWithoutNotifications = R"json({
        "name": "org.freedesktop.portal.Desktop",
        "objects": {"/org/freedesktop/portal/desktop": {"org.freedesktop.portal.Settings": {
            "ReadOne": {"in": ["s", "s"], "out": ["v"], "reply": "error:org.freedesktop.portal.Error.NotFound"}}}}
    })json";
    // The 7 is the id the client gets back for its notification. The activation test relies on it:
    // it emits 7 as ours and 8 as another program's, so change them together.
    constexpr auto notificationDaemon = R"json({
        "name": "org.freedesktop.Notifications",
        "objects": {"/org/freedesktop/Notifications": {"org.freedesktop.Notifications": {
            "Notify": {"in": ["s", "u", "s", "s", "s", "as", "a{sv}", "i"], "out": ["u"], "reply": "(uint32 7,)"}}}}
    })json";

    // A recorded call is JSON text whose arguments are in GVariant's printed form. A part
    // therefore has to match that printing exactly, quotes, spaces and angle brackets included.
    bool has (const std::string& call, const std::string& part)
    {
        return call.find (part) != std::string::npos;
    }

    // The callback captures this, so a Counted must stay where it was made and not be copied or
    // moved. The counter is declared first so that it is set before the notifications exist and
    // outlives them on destruction.
    struct Counted
    {
        int activations = 0;
        DesktopNotifications notifications{[this] { ++activations; }};
    };

    struct Where
    {
        const char* name;
        const char* portal; // the portal's description, or none
        // True needs a portal description as well, since that branch of the test dereferences the
        // portal.
        bool portalTakesIt;
    };

    // Each case posts twice. With a working portal the first post stops there and the second
    // reaches the daemon after a refusal; in the other cases the daemon gets both. Either way the
    // last call the daemon is asked for is the Glasswing one, so the full check of its arguments
    // is shared.
    TEST (DesktopNotifications, ReachThePortalWhereItAnswersElseTheDaemon)
    {
        const std::vector<Where> cases{
            {"a portal with notifications", portalWithNotifications, true},
            {"a portal without notifications", portalWithoutNotifications, false},
            {"no portal", nullptr, false},
        };
        for (const auto& where : cases)
        {
            SCOPED_TRACE (where.name);
            // A new bus for each case leaves no names or calls from the case before. It is
            // declared first, so it outlives the services and the client that are connected to it.
            PrivateSessionBus bus;
            // Left empty, nothing owns the portal's name on the bus, which differs from a portal
            // that answers without the notification interface.
            std::optional<StandInService> portal;
            if (where.portal != nullptr)
                portal.emplace (where.portal);
            StandInService daemon (notificationDaemon);

            Counted client;
            client.notifications.post ("Download finished", "Saved Kelp-Hall-2.4.pkg");
            if (where.portalTakesIt)
            {
                const auto call = portal->nextCall();
                ASSERT_TRUE (call.has_value());
                EXPECT_TRUE (has (*call, R"("method": "AddNotification")")) << *call;
                EXPECT_TRUE (has (*call, "'title': <'Download finished'>")) << *call;
                EXPECT_TRUE (has (*call, "'body': <'Saved Kelp-Hall-2.4.pkg'>")) << *call;
                // The action carries the app. prefix here, while the ActionInvoked signal in the
                // activation test names it plain 'default'.
                EXPECT_TRUE (has (*call, "'default-action': <'app.default'>")) << *call;

                // Once the portal refuses, the daemon takes them: the first it gets is the second.
                portal->setReply (portalPath, portalInterface, "AddNotification", "error:org.freedesktop.DBus.Error.Failed");
                client.notifications.post ("Download finished", "Saved Glasswing-1.0.pkg");
                ASSERT_TRUE (portal->nextCall().has_value()) << "asked the portal first";
            }
            else
            {
                client.notifications.post ("Download finished", "Saved Glasswing-1.0.pkg");
            }

            auto call = daemon.nextCall();
            ASSERT_TRUE (call.has_value());
            // Here the daemon holds both posts in order, so the first is checked and taken off
            // before the shared checks below look at the second.
            if (! where.portalTakesIt)
            {
                EXPECT_TRUE (has (*call, "'Saved Kelp-Hall-2.4.pkg'")) << *call;
                call = daemon.nextCall();
                ASSERT_TRUE (call.has_value());
            }
            EXPECT_TRUE (has (*call, R"("method": "Notify")")) << *call;
            // The whole tuple is compared because Notify takes its arguments by position. The
            // uint32 0 replaces no earlier notification, 'default' and 'Open' are one action's key
            // and label, and -1 leaves the time on screen to the daemon.
            EXPECT_TRUE (has (*call,
                              "('Tindle Sounds Hub', uint32 0, 'tindle-sounds-hub', 'Download finished', "
                              "'Saved Glasswing-1.0.pkg', ['default', 'Open'], {'desktop-entry': <'tindle-sounds-hub'>}, -1)"))
                << *call;
        }
    }

    // The same client posts before and after the daemon appears, so a failed post must not stop
    // later ones from trying again. The first call the daemon reports has to be the second post:
    // the first is neither kept nor sent late.
    TEST (DesktopNotifications, WithoutAServiceNothingIsShownAndLaterOnesStillGo)
    {
        PrivateSessionBus bus;
        Counted client;
        client.notifications.post ("Download finished", "Saved Kelp-Hall-2.4.pkg"); // nobody to show it

        StandInService daemon (notificationDaemon);
        client.notifications.post ("Download finished", "Saved Glasswing-1.0.pkg");
        const auto call = daemon.nextCall();
        ASSERT_TRUE (call.has_value());
        EXPECT_TRUE (has (*call, "'Saved Glasswing-1.0.pkg'")) << "the first went nowhere: " << *call;
    }

    struct Activation
    {
        const char* name;
        const char* description;
        const char* path;
        const char* interface;
        const char* method;
        // Builds the signal's arguments as GVariant text for a given id. The portal's id is a
        // string and is followed by an array, the daemon's is a number: 7 becomes (uint32 7,
        // 'default').
        std::function<std::string (const std::string& id)> arguments;
        std::function<std::string (const std::string& call)> id; // our notification's, from the call or the reply
    };

    // The portal's id is chosen by the client and read out of its call, while the daemon's comes
    // back in the reply. Both cases then run the same steps: a foreign id first, our own second,
    // and exactly one callback at the end.
    TEST (DesktopNotifications, ActivatingOursCallsBackAndOthersDoNot)
    {
        const std::vector<Activation> cases{
            {"portal", portalWithNotifications, portalPath, portalInterface, "AddNotification",
             [] (const std::string& id) { return "('" + id + "', 'default', @av [])"; },
             [] (const std::string& call)
             {
                 // Takes the first quoted argument of the call, so arguments that begin ('abc',
                 // give abc. No match gives an empty string, which the assertion on ours reports
                 // together with the call.
                 std::smatch found;
                 return std::regex_search (call, found, std::regex (R"re("arguments": "\('([^']+)')re")) ? found[1].str()
                                                                                                         : std::string();
             }},
            {"daemon", notificationDaemon, daemonPath, daemonInterface, "Notify",
             [] (const std::string& id) { return "(uint32 " + id + ", 'default')"; },
             [] (const std::string&) { return std::string ("7"); }}, // the stand-in's reply
        };
        for (const auto& activation : cases)
        {
            SCOPED_TRACE (activation.name);
            PrivateSessionBus bus;
            StandInService service (activation.description);
            Counted client;

            client.notifications.post ("Download finished", "Saved Kelp-Hall-2.4.pkg");
            const auto call = service.nextCall();
            ASSERT_TRUE (call.has_value());
            const auto ours = activation.id (*call);
            ASSERT_FALSE (ours.empty()) << *call;
            // The name is compared as a std::string because comparing two char pointers would
            // compare addresses. Each foreign id has the type its signal needs and differs from
            // ours.
            const auto other = activation.name == std::string ("portal") ? "another-program-1" : "8";

            // Another program's notification, then ours: only ours calls back.
            service.emit (activation.path, activation.interface, "ActionInvoked", activation.arguments (other));
            service.emit (activation.path, activation.interface, "ActionInvoked", activation.arguments (ours));
            // One callback alone does not show which signal caused it, so the count is checked
            // again after the fence, when a second one would have shown up.
            ASSERT_TRUE (pumpUntil ([&] { return client.activations > 0; }));

            // The client answers the bus in order and handles each signal before the next post
            // it sends: once two more posts have reached the service, both signals were handled.
            for (int fence = 0; fence < 2; ++fence)
            {
                client.notifications.post ("Download finished", "fence");
                ASSERT_TRUE (service.nextCall().has_value());
            }
            // Runs what is still queued on this thread, so that a callback not yet delivered is
            // counted before the check.
            pumpPending();
            EXPECT_EQ (client.activations, 1);
        }
    }
} // namespace
} // namespace tsh
