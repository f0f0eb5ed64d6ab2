// The web helper's wire protocol, both ways: any bytes on the pipe, in any pieces, are framed into
// lines no longer than the limit, and every line that decodes as a command or an event encodes
// back to one line that decodes to the same message.
#include "FuzzInput.h"
#include "webprotocol/LineFramer.h"
#include "webprotocol/WebProtocol.h"

#include <algorithm>
#include <string>

namespace
{
using namespace tsh;
using namespace tsh::webprotocol;

template <typename Message, typename Decode>
void checkRoundTrip (std::string_view line, Decode decode)
{
    auto message = decode (line);
    if (! message)
        return;

    auto encoded = encode (*message);
    fuzz::require (! encoded.empty() && encoded.back() == '\n', "an encoded message ends with its newline");
    fuzz::require (std::count (encoded.begin(), encoded.end(), '\n') == 1, "an encoded message is one line");

    auto again = decode (std::string_view (encoded).substr (0, encoded.size() - 1));
    fuzz::require (again.has_value(), "an encoded message decodes");
    fuzz::require (*again == *message, "an encoded message decodes to itself");
}

void checkLine (std::string_view line)
{
    checkRoundTrip<Command> (line, [] (std::string_view l) { return decodeCommand (l); });
    checkRoundTrip<Event> (line, [] (std::string_view l) { return decodeEvent (l); });
}

/** Feeds the input in pieces whose sizes the input's own bytes choose, to a framer with a small limit. */
void checkFraming (std::string_view input)
{
    constexpr size_t limit = 256;
    LineFramer framer (limit);
    std::string delivered;
    size_t offset = 0;

    while (offset < input.size() && ! framer.overflowed())
    {
        auto piece = 1 + static_cast<unsigned char> (input[offset]) % 97;
        piece = std::min<size_t> (piece, input.size() - offset);
        framer.append (input.substr (offset, piece));
        offset += piece;

        while (auto line = framer.nextLine())
        {
            fuzz::require (line->size() <= limit, "no line is longer than the limit");
            fuzz::require (line->find ('\n') == std::string::npos, "a line holds no newline");
            delivered += *line + '\n';
        }
        fuzz::require (framer.overflowed() || framer.partialBytes() <= limit, "a partial line is held only up to the limit");
    }

    fuzz::require (input.starts_with (delivered), "lines are delivered in order, whole and unchanged");
    if (framer.overflowed())
    {
        framer.append ("\n{}\n");
        fuzz::require (! framer.nextLine().has_value(), "an overflowed framer refuses everything after");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto input = fuzz::text (data, size);
    checkFraming (input);

    // Every line as the program and the helper read it.
    for (size_t start = 0; start <= input.size();)
    {
        auto end = std::min (input.find ('\n', start), input.size());
        checkLine (input.substr (start, end - start));
        start = end + 1;
    }
    return 0;
}
