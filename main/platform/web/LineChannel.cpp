/*
 * Moves bytes between a non-blocking socket and whole lines, with a framer on the way in and a
 * string backlog on the way out. The first reason to end is final: read, send and flush then do
 * nothing more, though lines completed before it are still returned.
 */
#include "LineChannel.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tsh
{
LineChannel::LineChannel (FileDescriptor descriptor, size_t lineLimit, size_t backlog)
    : socket (std::move (descriptor))
    , framer (lineLimit)
    , backlogLimit (backlog)
{
    if (socket.get() < 0)
        ended = End::closed;
    else
        ::fcntl (socket.get(), F_SETFL, ::fcntl (socket.get(), F_GETFL) | O_NONBLOCK);
}

std::vector<std::string> LineChannel::read()
{
    std::vector<std::string> lines;
    std::array<char, 65536> buffer;
    while (ended == End::none)
    {
        auto count = ::read (socket.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (count <= 0)
        {
            ended = End::closed;
            break;
        }
        // A failed append ends the loop only after the lines already complete have been taken out
        // below.
        if (! framer.append ({buffer.data(), static_cast<size_t> (count)}))
            ended = End::lineTooLong;
        // Lines are taken out as they complete, so a long stream of short lines never piles up.
        while (auto line = framer.nextLine())
            lines.push_back (std::move (*line));
        if (framer.overflowed())
            ended = End::lineTooLong;
    }
    return lines;
}

void LineChannel::send (std::string_view line)
{
    if (ended != End::none)
        return;
    outgoing.append (line);
    flush();
}

void LineChannel::flush()
{
    while (! outgoing.empty() && ended == End::none)
    {
        // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE, which by
        // default kills the program.
        auto count = ::send (socket.get(), outgoing.data(), outgoing.size(), MSG_NOSIGNAL);
        if (count > 0)
        {
            // A partial write keeps its tail: of 100 bytes with 60 taken, the last 40 go first
            // next time.
            outgoing.erase (0, static_cast<size_t> (count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // Checked only when the socket is full, so a large message that the socket takes at
            // once passes.
            if (outgoing.size() > backlogLimit)
                ended = End::backlogFull;
            return;
        }
        ended = End::closed;
    }
}
} // namespace tsh
