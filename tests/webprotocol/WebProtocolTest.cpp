// The wire protocol both ends compile: every message survives the line, the names on the wire
// are pinned, and a line that is not a message of ours is refused, never half-read.
#include "webprotocol/WebProtocol.h"

#include <gtest/gtest.h>

namespace tsh::webprotocol
{
namespace
{
    // Each command is encoded, stripped of its newline, decoded and compared as a whole, so a
    // field dropped by either side shows up whenever its sample value differs from the default.
    // Load uses 25'000 for this reason, since a missing timeout decodes as 60'000.
    TEST (WebProtocol, EveryCommandSurvivesItsLine)
    {
        // The loop covers only what is listed here, so a command added to the protocol needs its
        // own entry. The Call arguments mix text holding a newline with a number, so both escaping
        // and JSON types are exercised.
        const Command commands[] = {
            NewView{3},
            CloseView{3},
            Load{3, "https://tindlesounds.example/wp-login.php?a=1&b=%20", CachePolicy::reloadIgnoringLocalCache, 25'000},
            LoadAction{3, 17, 60'000},
            Stop{3},
            Evaluate{3, 9, "document.body.innerText"},
            Call{3, 10, "return [a, b];", {{"a", "line\nbreak"}, {"b", 2}}, "tindle-hub"},
            Answer{17, NavigationPolicy::download},
            ListCookies{4},
            ClearData{5},
            Ping{6},
            Quit{},
        };
        for (const auto& command : commands)
        {
            auto line = encode (command);
            // An assertion rather than an expectation, because the steps below take the last
            // character off on the understanding that it is the newline.
            ASSERT_EQ (line.back(), '\n');
            // The first newline found must also be the last character. The "line\nbreak" argument
            // therefore has to travel as a backslash and an n, or the reader would cut the message
            // in two.
            EXPECT_EQ (line.find ('\n'), line.size() - 1) << line; // text with newlines stays one line
            line.pop_back();
            EXPECT_EQ (decodeCommand (line), command) << line;
        }
    }

    TEST (WebProtocol, EveryEventSurvivesItsLine)
    {
        // The three ResultEvents stand for the three ways a script can end: with a value, with an
        // error text, and with undefined, where the second flag is set. The two CookiesEvents keep
        // a failed listing distinct from a successful one.
        const Event events[] = {
            Ready{},
            ActionEvent{1, 2, "https://tindlesounds.example/", true, false},
            ResponseEvent{1, 3, "https://tindlesounds.example/a", true, 404, "attachment; filename=\"a b.pkg\"", true, false},
            AddressEvent{1, "https://tindlesounds.example/b"},
            FinishedEvent{1, "https://tindlesounds.example/b"},
            FailedEvent{1, false, {"WebKitNetworkError", 302}, "https://tindlesounds.example/c"},
            TerminatedEvent{1, 2},
            ResultEvent{1, 7, {true, false, nlohmann::json::array ({"x", 1}), ""}},
            ResultEvent{1, 8, {false, false, {}, "TypeError: nope"}},
            ResultEvent{1, 9, {true, true, {}, ""}},
            CookiesEvent{4, true, {{"session", "a=b", ".tindlesounds.example", "/"}}},
            CookiesEvent{4, false, {}},
            ClearedEvent{5, true},
            PongEvent{6},
        };
        for (const auto& event : events)
        {
            auto line = encode (event);
            line.pop_back();
            // The decoder returns an optional, so a refused line fails this comparison as surely
            // as a changed field does.
            EXPECT_EQ (decodeEvent (line), event) << line;
        }
    }

    // A round trip can't notice a renamed key, since both directions would change together;
    // comparing with literal text does. The keys stand in alphabetical order because
    // nlohmann::json keeps objects sorted, whatever order the encoder sets them in.
    TEST (WebProtocol, TheNamesOnTheWireArePinned)
    {
        // Both ends are built from this header; these lines are what a reader of a trace sees.
        EXPECT_EQ (encode (Command{Load{3, "https://a.example/", CachePolicy::reloadIgnoringLocalCache, 25'000}}),
                   "{\"cache\":\"reload\",\"op\":\"load\",\"timeout\":25000,\"url\":\"https://a.example/\",\"view\":3}\n");
        EXPECT_EQ (encode (Command{Answer{17, NavigationPolicy::cancel}}),
                   "{\"answer\":\"cancel\",\"decision\":17,\"op\":\"policy\"}\n");
        EXPECT_EQ (encode (Command{LoadAction{3, 17, 60'000}}),
                   "{\"decision\":17,\"op\":\"load-action\",\"timeout\":60000,\"view\":3}\n");
        EXPECT_EQ (encode (Command{Ping{6}}), "{\"id\":6,\"op\":\"ping\"}\n");
        EXPECT_EQ (encode (Command{Quit{}}), "{\"op\":\"quit\"}\n");
        // The event's name is "uri" while its field is "url"; the two are pinned separately.
        EXPECT_EQ (encode (Event{AddressEvent{1, "https://a.example/"}}),
                   "{\"event\":\"uri\",\"url\":\"https://a.example/\",\"view\":1}\n");
        EXPECT_EQ (encode (Event{PongEvent{6}}), "{\"event\":\"pong\",\"id\":6}\n");
        // The error travels as a nested object, and an empty address is written out rather than
        // omitted. This also pins the domain and code behind NavigationErrors::timedOut.
        EXPECT_EQ (encode (Event{FailedEvent{1, true, NavigationErrors::timedOut, ""}}),
                   "{\"error\":{\"code\":1,\"domain\":\"tindle-hub-web\"},\"event\":\"failed\",\"provisional\":true,\"url\":\"\","
                   "\"view\":1}\n");
    }

    TEST (WebProtocol, LinesThatAreNotMessagesAreRefused)
    {
        // Each entry pairs the reason, printed on failure, with the line. The large integer,
        // 18446744073709551615, fits an unsigned 64-bit number but lies above 9223372036854775807,
        // the largest signed one, so a check for "is an integer" alone would let it through.
        const std::pair<const char*, std::string> lines[] = {
            {"not JSON", "{\"op\":\"load\""},
            {"an array", "[\"load\"]"},
            {"no name", "{\"view\":3}"},
            {"a name that is not text", "{\"op\":7}"},
            {"an unknown name", "{\"op\":\"format-disk\"}"},
            {"an event's name as a command", "{\"op\":\"pong\",\"id\":1}"},
            {"a field of the wrong type", "{\"op\":\"load\",\"view\":\"three\"}"},
            {"bytes that are not UTF-8", "{\"op\":\"load\",\"url\":\"\xff\xfe\"}"},
            {"empty", ""},
            // Read into a long, these were undefined (found by fuzz-web-protocol).
            {"a number too large for its field", "{\"op\":\"ping\",\"id\":1.6e21}"},
            {"an integer too large for its field", "{\"op\":\"ping\",\"id\":18446744073709551615}"},
            {"a fraction for a whole number", "{\"op\":\"new\",\"view\":2.5}"},
        };
        // Refusal means an empty optional; an exception escaping the decoder would fail the test
        // too.
        for (const auto& [why, line] : lines)
            EXPECT_EQ (decodeCommand (line), std::nullopt) << why;
        EXPECT_EQ (decodeEvent ("{\"op\":\"ping\",\"id\":1}"), std::nullopt) << "a command is not an event";
        EXPECT_EQ (decodeEvent ("{\"event\":\"failed\",\"view\":1,\"error\":{\"domain\":\"d\",\"code\":1e300}}"), std::nullopt)
            << "a nested number out of range";
        // The same 1e300 that is refused as an error code is accepted here, because a script's
        // value is kept as JSON and never narrowed to a whole-number field.
        EXPECT_NE (decodeEvent ("{\"event\":\"result\",\"view\":1,\"id\":2,\"result\":{\"ok\":true,\"value\":1e300}}"),
                   std::nullopt)
            << "a script's value is any JSON";
    }

    // Leniency has two forms here: an absent field takes its default, and an unknown answer word
    // becomes cancel. An unknown "op", by contrast, refuses the whole line.
    TEST (WebProtocol, MissingFieldsTakeTheirDefaultsAndAnUnknownAnswerCancels)
    {
        // The extra parentheses around the expected command are needed: the preprocessor doesn't
        // group by braces, so the commas inside would otherwise split it into several macro
        // arguments.
        EXPECT_EQ (decodeCommand ("{\"op\":\"load\",\"view\":3,\"url\":\"https://a.example/\"}"),
                   (Command{Load{3, "https://a.example/", CachePolicy::protocolDefault, 60'000}}));
        // Nothing loads on a misunderstanding.
        EXPECT_EQ (decodeCommand ("{\"op\":\"policy\",\"decision\":4,\"answer\":\"maybe\"}"),
                   (Command{Answer{4, NavigationPolicy::cancel}}));
    }

    TEST (WebProtocol, TextThatIsNotUtf8IsReplacedNotRefused)
    {
        // A page may hand the helper any bytes; the line is still written, and still one message.
        auto line = encode (Event{AddressEvent{1, "https://a.example/\xff"}});
        line.pop_back();
        auto decoded = decodeEvent (line);
        // Stops the test before the optional is dereferenced below.
        ASSERT_TRUE (decoded);
        // The single byte ff comes back as the three bytes ef bf bd, the UTF-8 form of the
        // replacement character U+FFFD, and the rest of the address is unchanged. Only outgoing
        // text is repaired like this; raw bytes in an incoming line are refused.
        EXPECT_EQ (std::get<AddressEvent> (*decoded).url, "https://a.example/\xef\xbf\xbd");
    }
} // namespace
} // namespace tsh::webprotocol
