/*
 * Plays the XSETTINGS manager of a desktop on the X display, so that a client finds settings a
 * test has chosen. The constructor makes a window, stores the encoded settings on it as a
 * property, takes the manager selection and announces itself. Later changes go through set, which
 * encodes the full map again under a new serial, or through publishRaw, which stores given bytes
 * untouched. Each of these ends with a round trip to the server, so its effect is in place on
 * return.
 */
#include "StandInXSettings.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <stdexcept>

namespace tsh::test
{
namespace
{
    // The 0 asks the server to create the atom if it does not exist yet. The reply is allocated by
    // xcb and has to be freed here.
    xcb_atom_t atomNamed (xcb_connection_t* x, const std::string& name)
    {
        auto* reply =
            xcb_intern_atom_reply (x, xcb_intern_atom (x, 0, static_cast<std::uint16_t> (name.size()), name.c_str()), nullptr);
        if (reply == nullptr)
            throw std::runtime_error ("no atom " + name);
        const auto atom = reply->atom;
        std::free (reply);
        return atom;
    }

    // Appends the low bytes of the value in the chosen order: 0x0102 at width 2 becomes 01 02 in
    // big-endian and 02 01 in little-endian.
    void put (std::string& out, std::uint32_t value, int width, bool bigEndian)
    {
        for (int i = 0; i < width; ++i)
        {
            const auto shift = 8 * (bigEndian ? width - 1 - i : i);
            out.push_back (static_cast<char> ((value >> shift) & 0xff));
        }
    }

    // Pads to a multiple of four: 5 bytes get 3 zeros, 8 get none. The length field, written by
    // the caller, counts the text without its padding.
    void putText (std::string& out, const std::string& text)
    {
        out += text;
        out.append ((4 - text.size() % 4) % 4, '\0');
    }
} // namespace

struct StandInXSettings::Connection
{
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0, window = 0;
    xcb_atom_t selection = 0, property = 0;

    // Also runs when the constructor throws, since the member already holds this by then. xcb
    // wants a disconnect even for a connection that failed.
    ~Connection() { xcb_disconnect (x); }
};

StandInXSettings::StandInXSettings (std::map<std::string, Value> settings)
    : connection (std::make_unique<Connection>())
    , values (std::move (settings))
{
    int screenNumber = 0;
    connection->x = xcb_connect (nullptr, &screenNumber);
    auto* x = connection->x;
    // xcb_connect returns an object even when it fails, so the error has to be asked for.
    if (xcb_connection_has_error (x) != 0)
        throw std::runtime_error ("no X display for the stand-in settings manager");
    auto* screen = xcb_setup_roots_iterator (xcb_get_setup (x)).data;
    connection->root = screen->root;
    connection->window = xcb_generate_id (x);
    xcb_create_window (x, XCB_COPY_FROM_PARENT, connection->window, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                       XCB_COPY_FROM_PARENT, 0, nullptr);
    connection->selection = atomNamed (x, "_XSETTINGS_S" + std::to_string (screenNumber));
    connection->property = atomNamed (x, "_XSETTINGS_SETTINGS");
    // The property is stored before the selection is taken, so a client that finds the owner finds
    // settings on its window too.
    publish();

    // Owner first, then the announcement that clients already running wait for.
    xcb_set_selection_owner (x, connection->window, connection->selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t announcement{};
    announcement.response_type = XCB_CLIENT_MESSAGE;
    announcement.format = 32;
    announcement.window = connection->root;
    announcement.type = atomNamed (x, "MANAGER");
    announcement.data.data32[0] = XCB_CURRENT_TIME;
    announcement.data.data32[1] = connection->selection;
    announcement.data.data32[2] = connection->window;
    xcb_send_event (x, 0, connection->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*> (&announcement));
    // Back from the server: everything above has been done when the constructor returns.
    std::free (xcb_get_input_focus_reply (x, xcb_get_input_focus (x), nullptr));
}

StandInXSettings::~StandInXSettings()
{
    // The server gives up the selection along with its owner window. The round trip makes sure
    // this has happened before the connection closes.
    xcb_destroy_window (connection->x, connection->window);
    std::free (xcb_get_input_focus_reply (connection->x, xcb_get_input_focus (connection->x), nullptr));
}

void StandInXSettings::set (const std::string& name, Value value)
{
    values[name] = std::move (value);
    publish();
}

void StandInXSettings::publish()
{
    // The serial grows before each encoding, so the first one published is one above its starting
    // value.
    publishRaw (encode (values, ++serial));
}

void StandInXSettings::publishRaw (const std::string& bytes)
{
    auto* x = connection->x;
    xcb_change_property (x, XCB_PROP_MODE_REPLACE, connection->window, connection->property, connection->property, 8,
                         static_cast<std::uint32_t> (bytes.size()), bytes.data());
    // The server handles one connection's requests in order, so a reply to this one means the
    // property has been changed.
    std::free (xcb_get_input_focus_reply (x, xcb_get_input_focus (x), nullptr));
}

std::string StandInXSettings::encode (const std::map<std::string, Value>& settings, std::uint32_t serial, bool bigEndian)
{
    std::string out;
    // The first byte tells the reader the byte order of all numbers that follow; three zeros fill
    // up the word.
    out.push_back (bigEndian ? 1 : 0);
    out.append (3, '\0');
    put (out, serial, 4, bigEndian);
    put (out, static_cast<std::uint32_t> (settings.size()), 4, bigEndian);
    // An integer setting with a 5-byte name takes 20 bytes: 4 for type, filler and name length, 8
    // for the padded name, 4 for the serial and 4 for the value. With the 12-byte header, that map
    // encodes to 32 bytes.
    for (const auto& [name, value] : settings)
    {
        out.push_back (std::holds_alternative<std::int32_t> (value) ? 0 : 1);
        out.push_back ('\0');
        put (out, static_cast<std::uint32_t> (name.size()), 2, bigEndian);
        putText (out, name);
        // Each setting carries the serial of the whole publication, so unchanged ones get a new
        // serial as well.
        put (out, serial, 4, bigEndian);
        if (const auto* number = std::get_if<std::int32_t> (&value))
        {
            put (out, static_cast<std::uint32_t> (*number), 4, bigEndian);
        }
        else
        {
            const auto& text = std::get<std::string> (value);
            put (out, static_cast<std::uint32_t> (text.size()), 4, bigEndian);
            putText (out, text);
        }
    }
    return out;
}
} // namespace tsh::test
