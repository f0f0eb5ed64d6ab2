// The line channel over a real socket pair, and a child started on one end of such a pair.
#include "platform/web/LineChannel.h"
#include "platform/processes/ChildProcess.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <thread>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;

    /** A channel on one end of a socket pair; the test writes and reads the other end itself. */
    struct ChannelPair
    {
        // The defaults leave room for ordinary lines; tests of a limit pass small ones to reach it
        // with little data.
        explicit ChannelPair (size_t lineLimit = 1 << 20, size_t backlogLimit = LineChannel::defaultBacklogLimit)
        {
            int ends[2];
            EXPECT_EQ (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
            // Each end gets a single owner: the peer keeps one, the channel takes the other.
            // Assigning an empty descriptor to peer later is how a test hangs up.
            peer = FileDescriptor (ends[1]);
            channel.emplace (FileDescriptor (ends[0]), lineLimit, backlogLimit);
        }

        // Blocks once the socket is full, so a text larger than its buffer needs the channel to be
        // read on another thread meanwhile.
        void peerWrites (std::string_view bytes) const
        {
            while (! bytes.empty())
            {
                // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
                // closed channel into a failed assertion instead of a fatal SIGPIPE.
                auto n = ::send (peer.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
                ASSERT_GT (n, 0);
                bytes.remove_prefix (static_cast<size_t> (n));
            }
        }

        FileDescriptor peer{-1};
        // Optional because the channel can only be built once the constructor has made the socket
        // pair.
        std::optional<LineChannel> channel;
    };

    using Lines = std::vector<std::string>;

    TEST (LineChannel, ReadsWhatHasArrivedWithoutWaitingForMore)
    {
        ChannelPair pair;
        EXPECT_EQ (pair.channel->read(), Lines{}) << "nothing sent: returns at once";

        pair.peerWrites ("{\"event\":\"po");
        EXPECT_EQ (pair.channel->read(), Lines{}) << "half a line";
        // Completes the half line kept from before, adds two whole lines and begins a fourth:
        // "fou" is held back until "rth" and its newline come.
        pair.peerWrites ("ng\"}\nsecond\nthird\nfou");
        EXPECT_EQ (pair.channel->read(), (Lines{"{\"event\":\"pong\"}", "second", "third"}));
        pair.peerWrites ("rth\n");
        EXPECT_EQ (pair.channel->read(), Lines{"fourth"});
        EXPECT_EQ (pair.channel->end(), LineChannel::End::none);
    }

    TEST (LineChannel, AHugeLineArrivesWholeOverManyReads)
    {
        // The limit of 4 MiB has to exceed the 3 MiB line, or the channel would end instead.
        ChannelPair pair (4 << 20);
        const std::string huge (3 << 20, 'h');
        // Written from a second thread, since the socket can't hold 3 MiB at once and a single
        // thread would block before it got to read.
        std::thread writer ([&] { pair.peerWrites (huge + "\n"); });
        Lines lines;
        while (lines.empty() && pair.channel->end() == LineChannel::End::none)
        {
            // Waits up to a second for more bytes, so the loop doesn't spin between pieces.
            pollfd readable{pair.channel->descriptor(), POLLIN, 0};
            ::poll (&readable, 1, 1000);
            lines = pair.channel->read();
        }
        // Joined before the assertions: ASSERT_EQ returns on failure, and destroying a thread
        // still joinable ends the whole program.
        writer.join();
        ASSERT_EQ (lines.size(), 1u);
        EXPECT_EQ (lines[0], huge);
    }

    TEST (LineChannel, ALinePastTheLimitEndsTheConversation)
    {
        ChannelPair pair (1024);
        // The 2048 bytes have no newline, so the limit of 1024 must be noticed on an unfinished
        // line. The whole line before them is still delivered.
        pair.peerWrites ("fine\n" + std::string (2048, 'x'));
        EXPECT_EQ (pair.channel->read(), Lines{"fine"});
        EXPECT_EQ (pair.channel->end(), LineChannel::End::lineTooLong);
        pair.peerWrites ("after\n");
        EXPECT_EQ (pair.channel->read(), Lines{}) << "nothing is read after it";
    }

    TEST (LineChannel, TheEndOfTheStreamDropsAHalfLine)
    {
        ChannelPair pair;
        pair.peerWrites ("whole\nhalf a li");
        // Bytes already sent stay readable after the close, so the whole line arrives before the
        // end is seen.
        pair.peer = FileDescriptor (-1); // the peer closes its end
        EXPECT_EQ (pair.channel->read(), Lines{"whole"});
        EXPECT_EQ (pair.channel->end(), LineChannel::End::closed);
    }

    TEST (LineChannel, SendsWithoutBlockingAndGivesUpOnAPeerThatStoppedReading)
    {
        ChannelPair pair (1 << 20, 256 << 10);
        pair.channel->send ("{\"op\":\"ping\",\"id\":1}\n");
        char buffer[64] = {};
        // The line is 21 bytes with its newline. MSG_DONTWAIT finds them only if send wrote them
        // within the call.
        ASSERT_EQ (::recv (pair.peer.get(), buffer, sizeof (buffer), MSG_DONTWAIT), 21);
        EXPECT_EQ (std::string (buffer, 21), "{\"op\":\"ping\",\"id\":1}\n");

        // The peer reads nothing more: lines wait in the backlog, every call returns at once.
        const std::string line (64 << 10, 'y');
        // At most 64 lines of 64 KiB, about 4 MiB, are offered against a backlog limit of 256 KiB;
        // the count keeps the loop finite if the channel never gives up.
        for (int i = 0; i < 64 && pair.channel->end() == LineChannel::End::none; ++i)
            pair.channel->send (line + "\n");
        EXPECT_TRUE (pair.channel->hasBacklog());
        EXPECT_EQ (pair.channel->end(), LineChannel::End::backlogFull);
    }

    TEST (LineChannel, APeerThatIsGoneEndsTheConversationOnSend)
    {
        ChannelPair pair;
        pair.peer = FileDescriptor (-1);
        pair.channel->send ("{\"op\":\"quit\"}\n"); // no SIGPIPE: the test would die of it
        EXPECT_EQ (pair.channel->end(), LineChannel::End::closed);
    }

    TEST (ConnectedProcess, TalksLinesWithAChildThroughItsStandardInputAndOutput)
    {
        // sed echoes every line it reads, changed: the child's standard input and output are the pair.
        auto started = startConnectedProcess ("/bin/sed", {"-u", "s/^/echo: /"});
        ASSERT_TRUE (started.launched()) << started.launchError.message();
        ASSERT_TRUE (started.process);
        // Only the descriptor moves into the channel; started.process still holds the child and is
        // needed for the wait below.
        LineChannel channel (std::move (started.channel));
        channel.send ("one\ntwo\n");

        Lines lines;
        // Up to 100 waits of 50 ms, about five seconds. The two answers may come in one read or in
        // separate ones, so they are gathered.
        for (int i = 0; i < 100 && lines.size() < 2; ++i)
        {
            pollfd readable{channel.descriptor(), POLLIN, 0};
            ::poll (&readable, 1, 50);
            for (auto& line : channel.read())
                lines.push_back (line);
        }
        EXPECT_EQ (lines, (Lines{"echo: one", "echo: two"}));

        // Closing our end ends sed, which is reaped; going out of scope, a child still running is killed.
        ::shutdown (channel.descriptor(), SHUT_WR);
        // Shutting down only the writing side gives sed its end of file while the descriptor stays
        // open.
        EXPECT_TRUE (started.process->waitForExit (5s));
        auto sleeper = startConnectedProcess ("/bin/sleep", {"600"});
        ASSERT_TRUE (sleeper.launched());
        // The id is taken first, because reset destroys the object that knows it.
        const auto pid = sleeper.process->id();
        sleeper.process.reset();
        // Signal 0 only asks whether the process exists. A killed child not yet reaped would still
        // be found, so failure here proves both.
        EXPECT_NE (::kill (pid, 0), 0) << "killed and reaped: no such process any more";
    }

    TEST (ConnectedProcess, AProgramThatCannotStartIsALaunchError)
    {
        auto missing = startConnectedProcess ("/no/such/helper", {});
        EXPECT_FALSE (missing.launched());
        EXPECT_EQ (missing.launchError, std::errc::no_such_file_or_directory);
        EXPECT_FALSE (missing.process);
        // With no child there is no conversation, so the descriptor is left empty.
        EXPECT_LT (missing.channel.get(), 0);
        // The test above starts /bin/sed by its full path, so the bare name fails for want of a
        // search, not of the program.
        EXPECT_FALSE (startConnectedProcess ("sed", {}).launched()) << "never looked up on the PATH";
    }
} // namespace
} // namespace tsh
