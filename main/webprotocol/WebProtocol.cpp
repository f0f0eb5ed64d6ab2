/*
 * Turns commands and events into single lines of JSON and back. Both directions use the same name
 * tables, reached through the static operation or kind of each message type, so a type is written
 * and recognised by one name. Decoding parses the line, finds the alternative with that name,
 * checks its integers and only then reads the fields; a failure at any of these steps gives no
 * message. The field lists further down supply the JSON conversions that both directions rely on.
 */
#include "WebProtocol.h"

#include <array>
#include <cstdint>
#include <limits>
#include <utility>

namespace tsh::webprotocol
{
namespace
{
    using nlohmann::json;

    // The names on the wire.
    constexpr std::array<std::pair<Operation, std::string_view>, 12> operationNames{{
        {Operation::newView, "new"},
        {Operation::closeView, "close"},
        {Operation::load, "load"},
        {Operation::loadAction, "load-action"},
        {Operation::stop, "stop"},
        {Operation::evaluate, "evaluate"},
        {Operation::call, "call"},
        {Operation::policy, "policy"},
        {Operation::cookies, "cookies"},
        {Operation::clear, "clear"},
        {Operation::ping, "ping"},
        {Operation::quit, "quit"},
    }};

    // The address event travels as "uri"; the other names match their enumerators.
    constexpr std::array<std::pair<EventKind, std::string_view>, 11> eventNames{{
        {EventKind::ready, "ready"},
        {EventKind::action, "action"},
        {EventKind::response, "response"},
        {EventKind::address, "uri"},
        {EventKind::finished, "finished"},
        {EventKind::failed, "failed"},
        {EventKind::terminated, "terminated"},
        {EventKind::result, "result"},
        {EventKind::cookies, "cookies"},
        {EventKind::cleared, "cleared"},
        {EventKind::pong, "pong"},
    }};

    // The key tells commands from events where the names do not: "cookies" is in both tables.
    constexpr const char* operationKey = "op";
    constexpr const char* eventKey = "event";

    template <typename Names, typename Value>
    std::string_view nameOf (const Names& names, Value value)
    {
        for (const auto& [known, name] : names)
            if (known == value)
                return name;
        // An enumerator without a row gets an empty name and would be sent that way, so a new one
        // needs its row above.
        return {};
    }

    template <typename Message>
    std::string_view messageName()
    {
        // Commands have a static operation and events a static kind; the choice is made at compile
        // time, so the branch not taken need not compile for the type.
        if constexpr (requires { Message::operation; })
            return nameOf (operationNames, Message::operation);
        else
            return nameOf (eventNames, Message::kind);
    }

    template <typename Message>
    const char* messageKey()
    {
        if constexpr (requires { Message::operation; })
            return operationKey;
        else
            return eventKey;
    }

    template <typename Variant>
    std::string encodeVariant (const Variant& message)
    {
        return std::visit (
            [] (const auto& alternative)
            {
                using Message = std::decay_t<decltype (alternative)>;
                json object = alternative;
                // Added after the fields, so a message must not have a field called "op" or
                // "event": it would be overwritten. A Ping with id 7 becomes {"id":7,"op":"ping"}.
                object[messageKey<Message>()] = messageName<Message>();
                // Indent -1 keeps the object on one line, and JSON escapes newlines inside
                // strings, so the only raw newline is the one that ends the message. The default
                // error handler would throw on invalid UTF-8.
                return object.dump (-1, ' ', false, json::error_handler_t::replace) + '\n';
            },
            message);
    }

    /**
        Whether every integer field of a message's shape (its default value as JSON, nested
        objects included) is, where the line gives it, an integer that a long holds. Reading a
        fraction or a number out of range into a long is undefined, so such a line is no message.
    */
    bool integersFit (const json& shape, const json& given)
    {
        // Other mismatches are left to the conversion, which throws. The arguments of a Call have
        // an empty object as their shape, so their contents are not checked here.
        if (! shape.is_object() || ! given.is_object())
            return true;
        for (const auto& [key, field] : shape.items())
        {
            auto found = given.find (key);
            // An absent field is no error: it keeps its default.
            if (found == given.end())
                continue;
            if (field.is_number_integer())
            {
                // 2.0 is refused like 1.5, as both parse as floating point; so does an integer too
                // large for 64 bits.
                if (! found->is_number_integer())
                    return false;
                // Numbers without a minus sign parse as unsigned, up to 2^64 - 1. Where long has
                // 64 bits, 9223372036854775807 passes and 9223372036854775808 does not.
                if (found->is_number_unsigned() &&
                    found->get<std::uint64_t>() > static_cast<std::uint64_t> (std::numeric_limits<long>::max()))
                    return false;
            }
            else if (! integersFit (field, *found))
                return false;
        }
        return true;
    }

    /** The alternative whose name the line carries, read from its fields; none for an unknown name or a wrong field type. */
    template <typename Variant, size_t... index>
    std::optional<Variant> decodeNamed (std::string_view name, const json& object, std::index_sequence<index...>)
    {
        // The null pointers below only carry each alternative's type to tryOne. They are tried in
        // order until a name matches; if none does, this stays empty.
        std::optional<Variant> decoded;
        auto tryOne = [&]<typename Message> (Message*)
        {
            if (messageName<Message>() != name)
                return false;
            // Must come before get(), which would convert an unfit number without complaint.
            if (integersFit (json (Message{}), object))
                decoded = object.get<Message>();
            // True means that the name matched, not that the message was read: refused integers
            // end the search as well.
            return true;
        };
        (tryOne (static_cast<std::variant_alternative_t<index, Variant>*> (nullptr)) || ...);
        return decoded;
    }

    template <typename Variant>
    std::optional<Variant> decodeVariant (std::string_view line, const char* key)
    {
        auto object = json::parse (line, nullptr, false);
        // Input that does not parse yields a discarded value, which is not an object and ends
        // here. The order matters: object[key] would insert a missing key and throws on an array.
        if (! object.is_object() || ! object.contains (key) || ! object[key].is_string())
            return std::nullopt;
        try
        {
            return decodeNamed<Variant> (object[key].get_ref<const std::string&>(), object,
                                         std::make_index_sequence<std::variant_size_v<Variant>>());
        }
        catch (const json::exception&)
        {
            return std::nullopt; // a field of the wrong type: not a message of ours
        }
    }
} // namespace

// Messages without fields are empty objects.
void to_json (json& object, const Quit&)
{
    object = json::object();
}
// Nothing to read; surplus fields in a line are ignored, as in the conversions below.
void from_json (const json&, Quit&) {}
void to_json (json& object, const Ready&)
{
    object = json::object();
}
void from_json (const json&, Ready&) {}

// The member names are the field names on the wire, so renaming a member changes the protocol, and
// a member left out of its list is neither sent nor read. Absent fields come from a
// default-constructed message: {"op":"load","view":3} gives view 3, an empty url and a timeout of
// 60000.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (NewView, view)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (CloseView, view)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (Load, view, url, cache, timeout)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (LoadAction, view, decision, timeout)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (Stop, view)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (Evaluate, view, id, script)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (Call, view, id, body, arguments, world)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (Answer, decision, answer)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (ListCookies, id)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (ClearData, id)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (Ping, id)

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (ActionEvent, view, decision, url, newWindow, download)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (ResponseEvent, view, decision, url, http, status, disposition, mainFrame,
                                                 canShow)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (AddressEvent, view, url)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (FinishedEvent, view, url)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (FailedEvent, view, provisional, error, url)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (TerminatedEvent, view, reason)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (ResultEvent, view, id, result)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (CookiesEvent, id, ok, cookies)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (ClearedEvent, id, ok)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (PongEvent, id)

std::string encode (const Command& command)
{
    return encodeVariant (command);
}

std::string encode (const Event& event)
{
    return encodeVariant (event);
}

std::optional<Command> decodeCommand (std::string_view line)
{
    // An event line has no "op" and so gives none here, even if its name is also a command's.
    return decodeVariant<Command> (line, operationKey);
}

std::optional<Event> decodeEvent (std::string_view line)
{
    return decodeVariant<Event> (line, eventKey);
}
} // namespace tsh::webprotocol
