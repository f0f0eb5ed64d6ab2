/*
 * Collects bytes in one string and cuts lines from it by moving start forward, erasing the read
 * part only when no complete line is left. Once overflow is set, both methods refuse for good.
 */
#include "LineFramer.h"

#include <algorithm>

namespace tsh::webprotocol
{
bool LineFramer::append (std::string_view bytes)
{
    if (overflow)
        return false;
    // Drop what was read already before the buffer grows, so that a long session does not keep it.
    if (start > 0 && start == buffer.size())
    {
        buffer.clear();
        start = scanned = 0;
    }
    buffer.append (bytes);
    // With a newline present, the length check is left to nextLine, since the bytes may be many
    // short lines.
    if (buffer.find ('\n', scanned) == std::string::npos && partialBytes() > limit)
        overflow = true;
    return ! overflow;
}

std::optional<std::string> LineFramer::nextLine()
{
    if (overflow)
        return std::nullopt;
    auto end = buffer.find ('\n', std::max (start, scanned));
    if (end == std::string::npos)
    {
        scanned = buffer.size();
        if (start > 0)
        {
            buffer.erase (0, start);
            scanned -= start;
            start = 0;
        }
        overflow = buffer.size() > limit;
        return std::nullopt;
    }
    if (end - start > limit)
    {
        overflow = true;
        return std::nullopt;
    }
    std::string line (buffer, start, end - start);
    // For "ab\ncd" the newline is at 2, so the next line starts at 3.
    start = scanned = end + 1;
    return line;
}
} // namespace tsh::webprotocol
