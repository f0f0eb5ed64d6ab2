#pragma once

#include "platform/threads/Failure.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// GLib's types, declared here so that users need not include GIO.
using GDBusConnection = struct _GDBusConnection;
using GVariant = struct _GVariant;

namespace tsh
{
/** A GLib variant, released when it goes. */
struct VariantDeleter
{
    void operator() (GVariant*) const;
};
using OwnedVariant = std::unique_ptr<GVariant, VariantDeleter>;

/** Where a call on the bus goes: a service's well-known name, an object and its interface. */
struct BusAddress
{
    const char* service;
    const char* object;
    const char* interface;
};

/**
    A subscription to a signal on the bus; it ends when this goes. Its callback runs in the GLib
    main context that was the thread's default when it was made, with the signal's arguments.
*/
class SignalSubscription
{
public:
    using Callback = std::function<void (GVariant* arguments)>;

    SignalSubscription() = default;
    SignalSubscription (GDBusConnection*, unsigned id, std::unique_ptr<Callback>);
    SignalSubscription (SignalSubscription&&) noexcept;
    SignalSubscription& operator= (SignalSubscription&&) noexcept;
    ~SignalSubscription();

    explicit operator bool() const { return id != 0; }

private:
    GDBusConnection* bus = nullptr;
    unsigned id = 0;
    // Ours, not GLib's to release: GLib frees a subscription's data only on a later turn of the
    // subscriber's context, which a worker that ends never takes. GLib calls no callback of a
    // subscription after it has gone, so the callback may go with it.
    std::unique_ptr<Callback> callback;
};

/**
    A connection of our own to the desktop's session bus, for the desktop's services (the XDG
    desktop portal, the file manager, the notification daemon). Our own rather than GLib's shared
    one, so that the bus is the one the environment names when it is made. Calls block for at most
    their time-out and never start a service that is not running.
*/
class SessionBus
{
public:
    /** No value without a session bus (no DBUS_SESSION_BUS_ADDRESS, or it does not answer). */
    static std::optional<SessionBus> connect();

    SessionBus (SessionBus&&) noexcept;
    SessionBus& operator= (SessionBus&&) noexcept;
    ~SessionBus();

    /** True when some program owns the name now. */
    bool hasOwner (const char* service) const;

    /**
        Calls a method with its arguments (a tuple, whose floating reference the call takes) and
        returns the reply's tuple; no value when the call failed, with the reason in *failure.
    */
    OwnedVariant call (const BusAddress&, const char* method, GVariant* arguments, std::chrono::milliseconds timeout,
                       Failure* failure = nullptr) const;

    /**
        As call, passing one open file along with the message (the portal's way of naming a file);
        the arguments name it as handle 0. The descriptor stays open and ours.
    */
    OwnedVariant callPassingFile (const BusAddress&, const char* method, GVariant* arguments, int descriptor,
                                  std::chrono::milliseconds timeout, std::string* failure = nullptr) const;

    /** Listens for a signal of the service's object and interface (the sender is the name's owner). */
    [[nodiscard]] SignalSubscription subscribe (const BusAddress&, const char* signal,
                                                std::function<void (GVariant* arguments)>) const;

    /** The name the bus gave this connection, e.g. ":1.42". */
    std::string uniqueName() const;

    GDBusConnection* connection() const { return bus; }

private:
    explicit SessionBus (GDBusConnection*);

    GDBusConnection* bus;
};
} // namespace tsh
