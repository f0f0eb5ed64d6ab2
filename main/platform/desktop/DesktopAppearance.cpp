#include "DesktopAppearance.h"
#include "InterfaceSettings.h"
#include "SessionBus.h"
#include "XSettings.h"

#include <gio/gio.h>
#include <glib-unix.h>

#include <future>
#include <thread>

namespace tsh
{
namespace
{
    constexpr BusAddress portal{"org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                "org.freedesktop.portal.Settings"};
    constexpr const char* appearanceNamespace = "org.freedesktop.appearance";
    constexpr const char* interfaceNamespace = "org.gnome.desktop.interface";
    // A portal answers in milliseconds; one that does not is not waited for long, also when the
    // program ends while a question is open.
    constexpr std::chrono::milliseconds portalTimeout{1500};

    /** The value inside however many variants wrap it (the portal's older Read wraps twice). */
    OwnedVariant unwrapped (GVariant* value)
    {
        OwnedVariant current (g_variant_ref (value));
        while (g_variant_is_of_type (current.get(), G_VARIANT_TYPE_VARIANT))
            current.reset (g_variant_get_variant (current.get()));
        return current;
    }

    /** The portal's "color-scheme" (0 no preference, 1 dark, 2 light) in GSettings' words. */
    std::optional<std::string> schemeFromPortal (GVariant* value)
    {
        if (! g_variant_is_of_type (value, G_VARIANT_TYPE_UINT32))
            return std::nullopt;
        switch (g_variant_get_uint32 (value))
        {
            case 1:
                return "prefer-dark";
            case 2:
                return "prefer-light";
            default:
                return "default";
        }
    }

    std::optional<bool> booleanFromPortal (GVariant* value)
    {
        if (! g_variant_is_of_type (value, G_VARIANT_TYPE_BOOLEAN))
            return std::nullopt;
        return g_variant_get_boolean (value) != FALSE;
    }
} // namespace

/**
    The thread that follows the settings: a GLib main context of its own, where the portal's
    signal and GSettings' notifications arrive. Its state is its thread's alone.
*/
struct DesktopAppearance::Follower
{
    using Report = std::function<void (DesktopPreferences)>;
    using Decided = std::function<void (AppearanceSource)>;

    Follower (std::optional<std::filesystem::path> folder, Report reportChange, Decided decided)
        : schemaFolder (std::move (folder))
        , report (std::move (reportChange))
        , decide (std::move (decided))
        , context (g_main_context_new())
        , loop (g_main_loop_new (context, FALSE))
        , thread ([this] { run(); })
    {
    }

    /** The settings as the thread first read them; waits for that read only, never for the portal. */
    DesktopPreferences startValue() { return firstRead.get_future().get(); }

    ~Follower()
    {
        // Quitting from a source of the loop's own context works also before the loop runs.
        auto* quit = g_idle_source_new();
        g_source_set_callback (
            quit,
            [] (gpointer data)
            {
                g_main_loop_quit (static_cast<GMainLoop*> (data));
                return G_SOURCE_REMOVE;
            },
            loop, nullptr);
        g_source_attach (quit, context);
        g_source_unref (quit);
        thread.join();
        g_main_loop_unref (loop);
        g_main_context_unref (context);
    }

    void run()
    {
        g_main_context_push_thread_default (context);
        start();
        g_main_loop_run (loop);
        // What delivers into this context goes before the context is left.
        changes = {};
        if (settings)
            g_signal_handlers_disconnect_by_data (settings.get(), this);
        settings.reset();
        bus.reset();
        if (xsettingsSource != nullptr)
            g_source_destroy (xsettingsSource);
        xsettings.reset();
        while (g_main_context_iteration (context, FALSE))
        {
        }
        g_main_context_pop_thread_default (context);
    }

    void start()
    {
        // Made here, in this thread's context, so that GSettings' backend is made here: the file
        // monitor of its keyfile backend notifies the context it was made in, and the message
        // thread runs no GLib loop.
        settings = openInterfaceSettings (schemaFolder);
        if (settings)
            values = readDesktopInterface (schemaFolder);
        else if ((xsettings = XSettingsWatch::open()))
            values = interfaceValuesFrom (xsettings->values()); // a local X server answers at once
        firstRead.set_value (desktopPreferencesFrom (values));

        auto followed = AppearanceSource::none;
        if (followPortal())
            followed = AppearanceSource::portal;

        if (settings)
        {
            g_signal_connect (
                settings.get(), "changed",
                G_CALLBACK (+[] (GSettings*, gchar*, gpointer data) { static_cast<Follower*> (data)->settingsChanged(); }), this);
            if (followed == AppearanceSource::none)
                followed = AppearanceSource::gsettings;
        }
        else if (xsettings)
        {
            followXSettings();
            if (followed == AppearanceSource::none)
                followed = AppearanceSource::xsettings;
        }
        report (desktopPreferencesFrom (values));
        decide (followed);
    }

    /** The XSETTINGS manager's changes, read when its X connection has something to say. */
    void followXSettings()
    {
        xsettingsSource =
            g_unix_fd_source_new (xsettings->fileDescriptor(), static_cast<GIOCondition> (G_IO_IN | G_IO_HUP | G_IO_ERR));
        g_source_set_callback (xsettingsSource, G_SOURCE_FUNC (+[] (gint, GIOCondition, gpointer data) {
                                   return static_cast<Follower*> (data)->xsettingsChanged();
                               }),
                               this, nullptr);
        g_source_attach (xsettingsSource, context);
        g_source_unref (xsettingsSource); // the context holds it until it is destroyed
        // What arrived with the first read is already waiting in the connection, not on its socket.
        xsettingsChanged();
    }

    gboolean xsettingsChanged()
    {
        const auto alive = xsettings->dispatch();
        fallbackRead (interfaceValuesFrom (xsettings->values()));
        if (alive)
            return G_SOURCE_CONTINUE;
        xsettingsSource = nullptr; // the X server has gone: nothing more comes
        return G_SOURCE_REMOVE;
    }

    /** True when the portal answers for the colour scheme or the animations; then its signal is followed. */
    bool followPortal()
    {
        bus = SessionBus::connect();
        if (! bus || ! bus->hasOwner (portal.service))
            return false;

        // Subscribed before reading, so that no change falls between the two.
        changes = bus->subscribe (portal, "SettingChanged", [this] (GVariant* arguments) { portalChanged (arguments); });
        if (auto scheme = readPortal (appearanceNamespace, "color-scheme"))
            if ((values.colorScheme = schemeFromPortal (scheme.get())))
                portalScheme = true;
        if (auto animations = readPortal (interfaceNamespace, "enable-animations"))
            if ((values.enableAnimations = booleanFromPortal (animations.get())))
                portalMotion = true;

        if (portalScheme || portalMotion)
            return true;
        changes = {};
        bus.reset();
        return false;
    }

    /** One setting from the portal: ReadOne where the portal has it, else the older Read. */
    OwnedVariant readPortal (const char* space, const char* key) const
    {
        for (const auto* method : {"ReadOne", "Read"})
            if (auto reply = bus->call (portal, method, g_variant_new ("(ss)", space, key), portalTimeout))
            {
                OwnedVariant wrapped (g_variant_get_child_value (reply.get(), 0));
                return unwrapped (wrapped.get());
            }
        return nullptr;
    }

    void portalChanged (GVariant* arguments)
    {
        if (! g_variant_is_of_type (arguments, G_VARIANT_TYPE ("(ssv)")))
            return;
        const gchar* space = nullptr;
        const gchar* key = nullptr;
        GVariant* boxed = nullptr;
        g_variant_get (arguments, "(&s&sv)", &space, &key, &boxed);
        OwnedVariant box (boxed);
        auto value = unwrapped (box.get());

        const std::string_view where (space), name (key);
        if (where == appearanceNamespace && name == "color-scheme")
        {
            if (auto scheme = schemeFromPortal (value.get()))
            {
                values.colorScheme = scheme;
                portalScheme = true;
            }
        }
        else if (where == interfaceNamespace && name == "enable-animations")
        {
            if (auto animations = booleanFromPortal (value.get()))
            {
                values.enableAnimations = animations;
                portalMotion = true;
            }
        }
        else if (where == interfaceNamespace && name == "gtk-theme" && g_variant_is_of_type (value.get(), G_VARIANT_TYPE_STRING))
        {
            values.gtkTheme = std::string (g_variant_get_string (value.get(), nullptr));
        }
        else
        {
            return;
        }
        report (desktopPreferencesFrom (values));
    }

    void settingsChanged() { fallbackRead (readDesktopInterface (schemaFolder)); }

    /** GSettings' or XSETTINGS' values now; what the portal answers for, it keeps answering for. */
    void fallbackRead (const DesktopInterfaceValues& read)
    {
        if (! portalScheme)
            values.colorScheme = read.colorScheme;
        if (! portalMotion)
            values.enableAnimations = read.enableAnimations;
        values.gtkTheme = read.gtkTheme;
        report (desktopPreferencesFrom (values));
    }

    const std::optional<std::filesystem::path> schemaFolder;
    std::promise<DesktopPreferences> firstRead;
    const Report report;
    const Decided decide;
    GMainContext* const context;
    GMainLoop* const loop;

    // The thread's own.
    DesktopInterfaceValues values;
    bool portalScheme = false, portalMotion = false;
    std::optional<SessionBus> bus;
    SignalSubscription changes;
    OwnedGSettings settings;
    std::unique_ptr<XSettingsWatch> xsettings; // only where GSettings has no interface settings
    GSource* xsettingsSource = nullptr;

    std::thread thread; // last: it starts once everything above is made
};

DesktopAppearance::DesktopAppearance (std::optional<std::filesystem::path> schemaFolder)
{
    follower = std::make_unique<Follower> (
        std::move (schemaFolder),
        [this] (DesktopPreferences now)
        {
            lifetime.post (
                [this, now]
                {
                    if (now != preferences.get())
                        preferences = now;
                });
        },
        [this] (AppearanceSource followed) { lifetime.post ([this, followed] { source = followed; }); });
    // Set in place: nobody observes yet.
    preferences.modify ([start = follower->startValue()] (DesktopPreferences& value) { value = start; });
}

DesktopAppearance::~DesktopAppearance() = default;
} // namespace tsh
