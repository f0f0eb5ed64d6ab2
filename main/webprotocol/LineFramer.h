#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tsh::webprotocol
{
/**
    Splits a byte stream into lines, however the bytes arrive: a line may come in many pieces and
    one piece may hold many lines. A line that grows past the limit means the other side is not
    speaking the protocol; the framer then refuses everything after it.
*/
class LineFramer
{
public:
    /** Far above any real message (a page's text, a list of links), small enough to stop a runaway peer. */
    static constexpr size_t defaultLineLimit = 16 << 20;

    explicit LineFramer (size_t lineLimit = defaultLineLimit)
        : limit (lineLimit)
    {
    }

    /** Adds bytes as they were read; false once a line has outgrown the limit. */
    bool append (std::string_view bytes);

    /** The next complete line, without its newline. */
    std::optional<std::string> nextLine();

    bool overflowed() const { return overflow; }

    /** Bytes of a line still waiting for its newline. */
    size_t partialBytes() const { return buffer.size() - start; }

private:
    size_t limit;
    std::string buffer;
    size_t start = 0;   // where the next unread line begins
    size_t scanned = 0; // how far newlines have been looked for
    bool overflow = false;
};
} // namespace tsh::webprotocol
