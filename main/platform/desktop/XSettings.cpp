// XSETTINGS over XCB rather than Xlib: XCB reports a request's error in its reply instead of
// through Xlib's one error handler per process, which JUCE's windows own, and a connection may
// live on a thread of its own.
#include "XSettings.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tsh
{
namespace
{
    /** Reads the property's fields in its byte order, never past its end. */
    class Reader
    {
    public:
        explicit Reader (std::string_view bytes)
            : data (bytes)
        {
        }

        // Set once the first byte of the property is read; a one-byte card reads the same either
        // way.
        bool bigEndian = false;

        // Builds an unsigned number of up to four bytes from its most significant byte down,
        // whichever way it is stored: 01 00 00 00 is 1 in little-endian order and 16777216 in
        // big-endian.
        std::optional<std::uint32_t> card (size_t width)
        {
            // The position never passes the size, so the subtraction cannot wrap, as adding a huge
            // width to the position could.
            if (data.size() - position < width)
                return std::nullopt;
            std::uint32_t value = 0;
            for (size_t i = 0; i < width; ++i)
            {
                // The cast to an unsigned byte keeps one of 0x80 or more from spreading its sign
                // over the higher bits.
                const auto byte = static_cast<std::uint8_t> (data[position + (bigEndian ? i : width - 1 - i)]);
                value = (value << 8) | byte;
            }
            position += width;
            return value;
        }

        /** A text of the length, padded to four bytes as the property stores it. */
        std::optional<std::string> text (std::uint32_t length)
        {
            // A length of 5 takes 8 bytes. Widening before the sum keeps a length near the 32-bit
            // limit from wrapping to a small one where size_t has 64 bits.
            const auto padded = (static_cast<size_t> (length) + 3) & ~static_cast<size_t> (3);
            if (data.size() - position < padded)
                return std::nullopt;
            std::string value (data.substr (position, length));
            position += padded;
            return value;
        }

        bool skip (size_t count)
        {
            if (data.size() - position < count)
                return false;
            position += count;
            return true;
        }

    private:
        std::string_view data;
        size_t position = 0;
    };

    enum SettingType : std::uint32_t
    {
        integerSetting = 0,
        textSetting = 1,
        colourSetting = 2,
    };

    /** One setting after the header; false when the property ends or holds a type nobody defined. */
    bool readSetting (Reader& reader, XSettingsValues& into)
    {
        // A setting is a type byte, a pad byte, a two-byte name length, the padded name, a
        // four-byte serial and then the value; each read moves the reader on, so their order is
        // fixed.
        const auto type = reader.card (1);
        if (! type || ! reader.skip (1))
            return false;
        const auto nameLength = reader.card (2);
        if (! nameLength)
            return false;
        auto name = reader.text (*nameLength);
        if (! name || ! reader.card (4)) // the serial of its last change: not needed
            return false;
        switch (*type)
        {
            case integerSetting:
                if (const auto value = reader.card (4))
                {
                    // The cast brings back the sign: 0xFFFFFFFF becomes -1.
                    into.set (std::move (*name), static_cast<std::int32_t> (*value));
                    return true;
                }
                return false;
            case textSetting:
                if (const auto length = reader.card (4))
                    if (auto value = reader.text (*length))
                    {
                        into.set (std::move (*name), std::move (*value));
                        return true;
                    }
                return false;
            // Not kept, but its 8 bytes must be passed over for the next setting to start in the
            // right place.
            case colourSetting:
                return reader.skip (8);
            // The length of an unknown type is unknown too, so nothing after it can be found.
            default:
                return false;
        }
    }

    // The 0 has the server create the atom if need be, so it is there to compare with even before
    // a manager runs. XCB_ATOM_NONE when the request fails.
    xcb_atom_t atomNamed (xcb_connection_t* connection, const std::string& name)
    {
        auto* reply = xcb_intern_atom_reply (
            connection, xcb_intern_atom (connection, 0, static_cast<std::uint16_t> (name.size()), name.c_str()), nullptr);
        const auto atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t> (XCB_ATOM_NONE);
        std::free (reply);
        return atom;
    }

    xcb_window_t rootOf (xcb_connection_t* connection, int screenNumber)
    {
        auto screens = xcb_setup_roots_iterator (xcb_get_setup (connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next (&screens);
        return screens.rem > 0 ? screens.data->root : static_cast<xcb_window_t> (XCB_WINDOW_NONE);
    }

    /** True when the request went through; a window that has gone meanwhile says no. */
    bool selectEvents (xcb_connection_t* connection, xcb_window_t window, std::uint32_t mask)
    {
        // The checked request waits for the server's answer, so an error comes back here and not
        // among the events dispatch takes.
        auto* error =
            xcb_request_check (connection, xcb_change_window_attributes_checked (connection, window, XCB_CW_EVENT_MASK, &mask));
        std::free (error);
        return error == nullptr;
    }
} // namespace

std::optional<std::int32_t> XSettingsValues::integer (const std::string& name) const
{
    const auto found = values.find (name);
    if (found == values.end() || ! std::holds_alternative<std::int32_t> (found->second))
        return std::nullopt;
    return std::get<std::int32_t> (found->second);
}

std::optional<std::string> XSettingsValues::text (const std::string& name) const
{
    const auto found = values.find (name);
    if (found == values.end() || ! std::holds_alternative<std::string> (found->second))
        return std::nullopt;
    return std::get<std::string> (found->second);
}

XSettingsValues parseXSettings (std::string_view bytes)
{
    XSettingsValues values;
    Reader reader (bytes);
    const auto order = reader.card (1);
    if (! order || *order > 1 || ! reader.skip (3))
        return values;
    reader.bigEndian = *order == 1; // X's MSBFirst
    const auto serial = reader.card (4);
    const auto count = reader.card (4);
    if (! serial || ! count)
        return values;
    // The count is only an upper bound: a setting takes at least 12 bytes, so a huge count over 24
    // bytes stops after two settings at most.
    for (std::uint32_t i = 0; i < *count; ++i)
        if (! readSetting (reader, values))
            break;
    return values;
}

DesktopInterfaceValues interfaceValuesFrom (const XSettingsValues& settings)
{
    DesktopInterfaceValues values;
    values.gtkTheme = settings.text ("Net/ThemeName");
    // A 0 leaves the scheme untouched, just as a missing setting does.
    if (const auto preferDark = settings.integer ("Gtk/ApplicationPreferDarkTheme"); preferDark && *preferDark != 0)
        values.colorScheme = "prefer-dark";
    if (const auto animations = settings.integer ("Gtk/EnableAnimations"))
        values.enableAnimations = *animations != 0;
    return values;
}

// Opens a watch for a single reading; the values are copied out before its connection closes.
XSettingsValues readXSettings()
{
    if (auto watch = XSettingsWatch::open())
        return watch->values();
    return {};
}

struct XSettingsWatch::Connection
{
    xcb_connection_t* x = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE, property = XCB_ATOM_NONE, manager = XCB_ATOM_NONE;
    // The manager's window, once its events are selected; XCB_WINDOW_NONE while there is no
    // manager.
    xcb_window_t owner = XCB_WINDOW_NONE;

    // xcb_connect returns an object even when it fails, and that one has to be disconnected as
    // well.
    ~Connection() { xcb_disconnect (x); }
};

std::unique_ptr<XSettingsWatch> XSettingsWatch::open()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return nullptr;
    auto connection = std::make_unique<Connection>();
    int screen = 0;
    connection->x = xcb_connect (nullptr, &screen);
    if (xcb_connection_has_error (connection->x) != 0)
        return nullptr;
    connection->root = rootOf (connection->x, screen);
    // The selection is named after the screen: for screen 0 it is _XSETTINGS_S0.
    connection->selection = atomNamed (connection->x, "_XSETTINGS_S" + std::to_string (screen));
    connection->property = atomNamed (connection->x, "_XSETTINGS_SETTINGS");
    connection->manager = atomNamed (connection->x, "MANAGER");
    // A manager that starts later announces itself to the root window's structure listeners.
    if (connection->root == XCB_WINDOW_NONE || ! selectEvents (connection->x, connection->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY))
        return nullptr;

    std::unique_ptr<XSettingsWatch> watch (new XSettingsWatch (std::move (connection)));
    // Comes after the root's events are selected: a manager that starts in between is then
    // announced, and dispatch finds it.
    watch->findManager();
    return watch;
}

XSettingsWatch::XSettingsWatch (std::unique_ptr<Connection> made)
    : connection (std::move (made))
{
}

// Defined here because deleting the Connection needs its full type, which the header only
// declares.
XSettingsWatch::~XSettingsWatch() = default;

int XSettingsWatch::fileDescriptor() const
{
    return xcb_get_file_descriptor (connection->x);
}

void XSettingsWatch::findManager()
{
    auto* x = connection->x;
    // The server is held while the owner is asked and watched, so that it cannot go between the two.
    xcb_grab_server (x);
    auto* reply = xcb_get_selection_owner_reply (x, xcb_get_selection_owner (x, connection->selection), nullptr);
    connection->owner = reply != nullptr ? reply->owner : static_cast<xcb_window_t> (XCB_WINDOW_NONE);
    std::free (reply);
    if (connection->owner != XCB_WINDOW_NONE &&
        ! selectEvents (x, connection->owner, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY))
        connection->owner = XCB_WINDOW_NONE;
    xcb_ungrab_server (x);
    // Sends the buffered ungrab at once. With no owner readManagerProperty sends nothing, and the
    // other clients would stay held up.
    xcb_flush (x);
    // Read after the owner's events are selected, so a change made since then is reported and read
    // again.
    readManagerProperty();
}

void XSettingsWatch::readManagerProperty()
{
    // Cleared first, so that old settings do not outlive their manager or a failed read.
    current = {};
    if (connection->owner == XCB_WINDOW_NONE)
        return;
    auto* x = connection->x;
    // Up to 1 MiB, counted in 32-bit units: far more than any manager publishes.
    auto* reply = xcb_get_property_reply (
        x, xcb_get_property (x, 0, connection->owner, connection->property, connection->property, 0, 262144), nullptr);
    // A property that is not there comes back with format 0 and no type, and leaves the settings
    // empty.
    if (reply != nullptr && reply->format == 8 && reply->type == connection->property)
        current = parseXSettings ({static_cast<const char*> (xcb_get_property_value (reply)),
                                   static_cast<size_t> (xcb_get_property_value_length (reply))});
    std::free (reply);
}

bool XSettingsWatch::dispatch()
{
    // Events that arrive while findManager waits for its replies are queued, and this same loop
    // takes them.
    while (auto* event = xcb_poll_for_event (connection->x))
    {
        // The top bit marks an event sent by another client, as a manager's announcement is: 161
        // becomes 33, XCB_CLIENT_MESSAGE.
        switch (event->response_type & 0x7f)
        {
            case XCB_PROPERTY_NOTIFY:
            {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*> (event);
                if (change->window == connection->owner && change->atom == connection->property)
                    readManagerProperty();
                break;
            }
            case XCB_DESTROY_NOTIFY:
                if (reinterpret_cast<xcb_destroy_notify_event_t*> (event)->window == connection->owner)
                    findManager(); // gone; another may have taken the selection already
                break;
            case XCB_CLIENT_MESSAGE:
            {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*> (event);
                // Managers of other selections announce themselves the same way, so the second
                // word, the selection's atom, has to match.
                if (message->type == connection->manager && message->format == 32 &&
                    message->data.data32[1] == connection->selection)
                    findManager();
                break;
            }
            default:
                break;
        }
        std::free (event);
    }
    // A null event means an empty queue or a lost connection; this tells them apart.
    return xcb_connection_has_error (connection->x) == 0;
}
} // namespace tsh
