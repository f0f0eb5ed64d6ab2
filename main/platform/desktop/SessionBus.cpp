/*
 * Wraps a private GDBus connection in movable owners. SessionBus::connect opens it, the call
 * methods block for a reply and turn GLib errors into an empty result with optional text, and
 * subscribe hands out a SignalSubscription. Each subscription keeps its own reference to the
 * connection, so it can still unsubscribe after the SessionBus has gone, though the bus is closed
 * by then.
 */
#include "SessionBus.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <utility>

namespace tsh
{
void VariantDeleter::operator() (GVariant* variant) const
{
    g_variant_unref (variant);
}

SignalSubscription::SignalSubscription (GDBusConnection* connection, unsigned subscription, std::unique_ptr<Callback> called)
    : bus (G_DBUS_CONNECTION (g_object_ref (connection)))
    , id (subscription)
    , callback (std::move (called))
{
}

// Leaves the other without a bus, so its destructor neither unsubscribes nor drops the reference a
// second time.
SignalSubscription::SignalSubscription (SignalSubscription&& other) noexcept
    : bus (std::exchange (other.bus, nullptr))
    , id (std::exchange (other.id, 0u))
    , callback (std::move (other.callback))
{
}

// Swaps rather than releases: the subscription held here until now passes to the other object and
// ends when that one is destroyed.
SignalSubscription& SignalSubscription::operator= (SignalSubscription&& other) noexcept
{
    std::swap (bus, other.bus);
    std::swap (id, other.id);
    std::swap (callback, other.callback);
    return *this;
}

SignalSubscription::~SignalSubscription()
{
    if (bus == nullptr)
        return;
    // Must come before the callback is freed, which happens when the members go after this body.
    g_dbus_connection_signal_unsubscribe (bus, id);
    g_object_unref (bus);
}

std::optional<SessionBus> SessionBus::connect()
{
    // Without a session bus of the desktop's own there is no service to ask, and GLib would try to
    // start a bus itself.
    const auto* address = g_getenv ("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0')
        return std::nullopt;
    GError* error = nullptr;
    auto* bus = g_dbus_connection_new_for_address_sync (
        address,
        static_cast<GDBusConnectionFlags> (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (bus == nullptr)
    {
        g_clear_error (&error);
        return std::nullopt;
    }
    // The program decides when to end, not the bus going away.
    g_dbus_connection_set_exit_on_close (bus, FALSE);
    // The new connection's single reference passes to the SessionBus, whose constructor takes none
    // of its own.
    return SessionBus (bus);
}

SessionBus::SessionBus (GDBusConnection* connection)
    : bus (connection)
{
}

SessionBus::SessionBus (SessionBus&& other) noexcept
    : bus (std::exchange (other.bus, nullptr))
{
}

SessionBus& SessionBus::operator= (SessionBus&& other) noexcept
{
    std::swap (bus, other.bus);
    return *this;
}

SessionBus::~SessionBus()
{
    if (bus != nullptr)
    {
        // Closed explicitly because dropping our reference need not end the connection: a
        // subscription may still hold another.
        g_dbus_connection_close_sync (bus, nullptr, nullptr);
        g_object_unref (bus);
    }
}

bool SessionBus::hasOwner (const char* service) const
{
    // Asks the bus itself rather than the service, so a service that hangs cannot delay the
    // answer. A failed call counts as no owner.
    auto reply = call ({"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus"}, "NameHasOwner",
                       g_variant_new ("(s)", service), std::chrono::seconds (2));
    if (reply == nullptr)
        return false;
    gboolean owned = FALSE;
    g_variant_get (reply.get(), "(b)", &owned);
    return owned;
}

OwnedVariant SessionBus::call (const BusAddress& to, const char* method, GVariant* arguments, std::chrono::milliseconds timeout,
                               Failure* failure) const
{
    GError* error = nullptr;
    // No reply type is given, so a reply of any shape is accepted and the caller must know the
    // signature it unpacks.
    auto* reply =
        g_dbus_connection_call_sync (bus, to.service, to.object, to.interface, method, arguments, nullptr,
                                     G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<gint> (timeout.count()), nullptr, &error);
    // GLib sets the error whenever it returns no reply, so its message can be read without a
    // check.
    if (reply == nullptr)
    {
        if (failure != nullptr)
            *failure = Failure{error->message};
        g_clear_error (&error);
    }
    return OwnedVariant (reply);
}

OwnedVariant SessionBus::callPassingFile (const BusAddress& to, const char* method, GVariant* arguments, int descriptor,
                                          std::chrono::milliseconds timeout, std::string* failure) const
{
    GError* error = nullptr;
    // The list holds a copy of the descriptor, closed when the list goes.
    auto* files = g_unix_fd_list_new();
    GVariant* reply = nullptr;
    // The first descriptor appended gets index 0, which is the handle the arguments name. If
    // appending fails, no call takes the floating arguments, so they are sunk and released here
    // instead.
    if (g_unix_fd_list_append (files, descriptor, &error) >= 0)
        reply = g_dbus_connection_call_with_unix_fd_list_sync (
            bus, to.service, to.object, to.interface, method, arguments, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
            static_cast<gint> (timeout.count()), files, nullptr, nullptr, &error);
    else
        g_variant_unref (g_variant_ref_sink (arguments));
    g_object_unref (files);
    if (reply == nullptr)
    {
        if (failure != nullptr)
            *failure = error->message;
        g_clear_error (&error);
    }
    return OwnedVariant (reply);
}

SignalSubscription SessionBus::subscribe (const BusAddress& from, const char* signal,
                                          std::function<void (GVariant* arguments)> callback) const
{
    using Callback = SignalSubscription::Callback;
    auto deliver = [] (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* arguments,
                       gpointer data) { (*static_cast<Callback*> (data)) (arguments); };
    // On the heap so that its address, which GLib keeps as the callback's data, stays the same
    // when the SignalSubscription is moved.
    auto owned = std::make_unique<Callback> (std::move (callback));
    const auto id = g_dbus_connection_signal_subscribe (bus, from.service, from.interface, signal, from.object, nullptr,
                                                        G_DBUS_SIGNAL_FLAGS_NONE, deliver, owned.get(), nullptr);
    return SignalSubscription (bus, id, std::move (owned));
}

std::string SessionBus::uniqueName() const
{
    const auto* name = g_dbus_connection_get_unique_name (bus);
    return name != nullptr ? name : "";
}
} // namespace tsh
