#pragma once

#include "platform/files/FileDescriptor.h"
#include "webprotocol/LineFramer.h"

#include <string>
#include <string_view>
#include <vector>

namespace tsh
{
/**
    One line-framed conversation over a stream socket that this channel owns: reads and writes
    never block. Lines to send wait in a backlog while the peer is not reading; a backlog past its
    limit, like a line past the framer's limit, means the peer is no longer taking part.
*/
class LineChannel
{
public:
    /** Messages queue up while a peer starts or is briefly busy; this much means it has stopped. */
    static constexpr size_t defaultBacklogLimit = 4 << 20;

    enum class End
    {
        none,        // still open
        closed,      // the peer closed its end, or the socket failed
        lineTooLong, // the peer sent a line past the framer's limit
        backlogFull  // the peer stopped reading what was sent to it
    };

    explicit LineChannel (FileDescriptor socket, size_t lineLimit = webprotocol::LineFramer::defaultLineLimit,
                          size_t backlogLimit = defaultBacklogLimit);

    int descriptor() const { return socket.get(); }

    /** Reads what has arrived and returns the complete lines; at the end, a partial line is dropped. */
    std::vector<std::string> read();

    /** Queues one line (newline included) and writes what the socket takes now. */
    void send (std::string_view line);

    /** Writes what the socket takes now of the backlog. */
    void flush();

    bool hasBacklog() const { return ! outgoing.empty(); }
    End end() const { return ended; }

private:
    FileDescriptor socket;
    webprotocol::LineFramer framer;
    std::string outgoing;
    size_t backlogLimit;
    End ended = End::none;
};
} // namespace tsh
