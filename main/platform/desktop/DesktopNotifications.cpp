#include "DesktopNotifications.h"
#include "SessionBus.h"

#include <gio/gio.h>

#include <optional>
#include <set>
#include <string_view>
#include <thread>

namespace tsh
{
namespace
{
    constexpr BusAddress portal{"org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                "org.freedesktop.portal.Notification"};
    constexpr BusAddress daemon{"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                "org.freedesktop.Notifications"};
    constexpr const char* applicationName = "Tindle Sounds Hub";
    constexpr const char* desktopEntry = "tindle-sounds-hub"; // the desktop file's and the icon's name
    // In GApplication's form: a backend that takes only application actions takes it too.
    constexpr const char* portalAction = "app.default";
    // Both answer at once; one that does not is not waited for long, also when the program ends.
    constexpr std::chrono::milliseconds callTimeout{3000};

    struct Notification
    {
        std::string title, body;
    };
} // namespace

/**
    The thread that speaks to the bus: its own GLib main context, where the posts arrive as idle
    sources in their order and the activation signals are received. Its state is its thread's alone.
*/
struct DesktopNotifications::Worker
{
    explicit Worker (std::function<void()> activatedOne)
        : activated (std::move (activatedOne))
        , context (g_main_context_new())
        , loop (g_main_loop_new (context, FALSE))
        , thread ([this] { run(); })
    {
    }

    ~Worker()
    {
        // Quitting from a source of the loop's own context works also before the loop runs.
        attach ([this] { g_main_loop_quit (loop); });
        thread.join();
        g_main_loop_unref (loop);
        g_main_context_unref (context);
    }

    /** Runs the function in the thread, after whatever was attached before. Any thread. */
    void attach (std::function<void()> function)
    {
        using Function = std::function<void()>;
        auto* source = g_idle_source_new();
        g_source_set_callback (
            source,
            [] (gpointer data)
            {
                (*static_cast<Function*> (data))();
                return G_SOURCE_REMOVE;
            },
            new Function (std::move (function)), [] (gpointer data) { delete static_cast<Function*> (data); });
        g_source_attach (source, context);
        g_source_unref (source);
    }

    void run()
    {
        g_main_context_push_thread_default (context);
        bus = SessionBus::connect();
        // Subscribed before anything is posted, so that no activation is missed.
        if (bus)
        {
            portalActions = bus->subscribe (portal, "ActionInvoked", [this] (GVariant* arguments) { portalInvoked (arguments); });
            daemonActions = bus->subscribe (daemon, "ActionInvoked", [this] (GVariant* arguments) { daemonInvoked (arguments); });
        }
        g_main_loop_run (loop);
        // What delivers into this context goes before the context is left.
        portalActions = {};
        daemonActions = {};
        bus.reset();
        while (g_main_context_iteration (context, FALSE))
        {
        }
        g_main_context_pop_thread_default (context);
    }

    void send (const Notification& notification)
    {
        if (! bus)
            return;
        // The portal until it refuses once (none there, or one without notifications); then the daemon.
        if (! portalRefused && sendToPortal (notification))
            return;
        portalRefused = true;
        sendToDaemon (notification);
    }

    bool sendToPortal (const Notification& notification)
    {
        const auto id = "tsh-" + std::to_string (++portalSerial);
        GVariantBuilder fields;
        g_variant_builder_init (&fields, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add (&fields, "{sv}", "title", g_variant_new_string (notification.title.c_str()));
        g_variant_builder_add (&fields, "{sv}", "body", g_variant_new_string (notification.body.c_str()));
        g_variant_builder_add (&fields, "{sv}", "default-action", g_variant_new_string (portalAction));
        if (! bus->call (portal, "AddNotification", g_variant_new ("(sa{sv})", id.c_str(), &fields), callTimeout))
            return false;
        // Kept after the reply: the signals are received in this thread, after this returns.
        portalIds.insert (id);
        return true;
    }

    void sendToDaemon (const Notification& notification)
    {
        const gchar* actions[] = {"default", "Open", nullptr};
        GVariantBuilder hints;
        g_variant_builder_init (&hints, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add (&hints, "{sv}", "desktop-entry", g_variant_new_string (desktopEntry));
        auto reply = bus->call (daemon, "Notify",
                                g_variant_new ("(susss^asa{sv}i)", applicationName, 0u, desktopEntry, notification.title.c_str(),
                                               notification.body.c_str(), actions, &hints, -1),
                                callTimeout);
        // No daemon, or one that refuses: nothing is shown, and nothing else can be.
        if (reply == nullptr || ! g_variant_is_of_type (reply.get(), G_VARIANT_TYPE ("(u)")))
            return;
        guint32 id = 0;
        g_variant_get (reply.get(), "(u)", &id);
        daemonIds.insert (id);
    }

    /** (s id, s action, av parameter), for any application's notification. */
    void portalInvoked (GVariant* arguments)
    {
        if (! g_variant_is_of_type (arguments, G_VARIANT_TYPE ("(ssav)")))
            return;
        const gchar* id = nullptr;
        g_variant_get_child (arguments, 0, "&s", &id);
        // Ours have one action only, the default.
        if (portalIds.contains (id))
            activated();
    }

    /** (u id, s action_key), broadcast for every program's notifications. */
    void daemonInvoked (GVariant* arguments)
    {
        if (! g_variant_is_of_type (arguments, G_VARIANT_TYPE ("(us)")))
            return;
        guint32 id = 0;
        const gchar* action = nullptr;
        g_variant_get (arguments, "(u&s)", &id, &action);
        if (daemonIds.contains (id) && std::string_view (action) == "default")
            activated();
    }

    const std::function<void()> activated;
    GMainContext* const context;
    GMainLoop* const loop;

    // The thread's own.
    std::optional<SessionBus> bus;
    SignalSubscription portalActions, daemonActions;
    bool portalRefused = false;
    unsigned portalSerial = 0;
    std::set<std::string, std::less<>> portalIds;
    std::set<guint32> daemonIds;

    std::thread thread; // last: it starts once everything above is made
};

DesktopNotifications::DesktopNotifications (std::function<void()> activated)
    : worker (std::make_unique<Worker> ([this, activated = std::move (activated)] { lifetime.post (activated); }))
{
}

DesktopNotifications::~DesktopNotifications()
{
    // The worker is stopped first: it posts through the guard, which must outlive it.
    worker.reset();
}

void DesktopNotifications::post (const std::string& title, const std::string& body)
{
    worker->attach ([worker = worker.get(), notification = Notification{title, body}] { worker->send (notification); });
}
} // namespace tsh
