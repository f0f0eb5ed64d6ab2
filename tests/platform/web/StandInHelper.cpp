// tindle-hub-web-standin: a stand-in for the web helper that speaks its protocol without WebKit,
// so that the engine's framing, watchdog and failure paths are tested fast and without a display.
// What it does is chosen by the addresses and scripts the tests send:
//
//   load "standin:hang"          stops reading and answering altogether (a hung helper)
//   load "standin:exit"          ends at once (end of file while answers are owed)
//   load "standin:garbage"       a line that is not JSON and one that is no event, then finished
//   load "standin:split"         the finished line in pieces, some time apart
//   load "standin:overflow"      a line longer than any the program accepts
//   load "standin:new-window"    asks about a new-window action on https://shop.example/form
//   load-action                  loads the kept action: address "https://shop.example/posted/<decision>"
//   other loads                  address and finished at once
//   script "slow:<ms>"           answers after that long, answering pings meanwhile
//   script "huge:<bytes>"        answers with a text of that many bytes
//   other scripts                answer with their own text
//
// Every command it receives is appended, one line each, to FOLDER/commands.log.
//
// usage: tindle-hub-web-standin --data FOLDER

#include "webprotocol/LineFramer.h"
#include "webprotocol/WebProtocol.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace
{
namespace wire = tsh::webprotocol;
using Clock = std::chrono::steady_clock;

void write (const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        auto n = ::write (STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            std::exit (0);
        written += static_cast<size_t> (n);
    }
}

struct StandIn
{
    std::ofstream log;
    /** Bytes to write at a later time, in time order. */
    std::multimap<Clock::time_point, std::string> later;
    /** While a line goes out in pieces, every other line waits until its last piece, as in a real helper. */
    std::optional<Clock::time_point> splitUntil;
    long nextDecision = 1;

    void emit (const wire::Event& event)
    {
        if (splitUntil)
            later.emplace (*splitUntil, wire::encode (event)); // after the pieces: equal times keep their order
        else
            write (wire::encode (event));
    }

    void after (std::chrono::milliseconds delay, std::string bytes) { later.emplace (Clock::now() + delay, std::move (bytes)); }

    void load (const wire::Load& command)
    {
        const auto& url = command.url;
        if (url == "standin:hang")
            for (;;)
                std::this_thread::sleep_for (std::chrono::hours (1));
        if (url == "standin:exit")
            std::exit (0);
        if (url == "standin:garbage")
        {
            write ("this is not JSON\n");
            write ("{\"event\":\"no-such-event\",\"view\":1}\n");
        }
        if (url == "standin:split")
        {
            emit (wire::AddressEvent{command.view, url});
            auto line = wire::encode (wire::Event{wire::FinishedEvent{command.view, url}});
            write (line.substr (0, 5));
            after (std::chrono::milliseconds (50), line.substr (5, 10));
            after (std::chrono::milliseconds (100), line.substr (15));
            splitUntil = later.rbegin()->first;
            return;
        }
        if (url == "standin:overflow")
        {
            write (std::string (wire::LineFramer::defaultLineLimit + 1, 'x'));
            return;
        }
        if (url == "standin:new-window")
        {
            emit (wire::ActionEvent{command.view, nextDecision++, "https://shop.example/form", true, false});
            return;
        }
        emit (wire::AddressEvent{command.view, url});
        emit (wire::FinishedEvent{command.view, url});
    }

    void script (long view, long id, const std::string& text)
    {
        tsh::ScriptResult result{true, false, text, ""};
        if (text.starts_with ("slow:"))
            return after (std::chrono::milliseconds (std::stol (text.substr (5))),
                          wire::encode (wire::Event{wire::ResultEvent{view, id, result}}));
        if (text.starts_with ("huge:"))
            result.value = std::string (std::stoul (text.substr (5)), 'h');
        emit (wire::ResultEvent{view, id, result});
    }

    void handle (const wire::Command& command)
    {
        std::visit (
            [this] (const auto& c)
            {
                using C = std::decay_t<decltype (c)>;
                if constexpr (std::is_same_v<C, wire::Load>)
                    load (c);
                else if constexpr (std::is_same_v<C, wire::LoadAction>)
                {
                    auto url = "https://shop.example/posted/" + std::to_string (c.decision);
                    emit (wire::AddressEvent{c.view, url});
                    emit (wire::FinishedEvent{c.view, url});
                }
                else if constexpr (std::is_same_v<C, wire::Evaluate>)
                    script (c.view, c.id, c.script);
                else if constexpr (std::is_same_v<C, wire::Call>)
                    script (c.view, c.id, c.body);
                else if constexpr (std::is_same_v<C, wire::Ping>)
                    emit (wire::PongEvent{c.id});
                else if constexpr (std::is_same_v<C, wire::ListCookies>)
                    emit (wire::CookiesEvent{c.id, true, {{"session", "standin", "shop.example", "/"}}});
                else if constexpr (std::is_same_v<C, wire::ClearData>)
                    emit (wire::ClearedEvent{c.id, true});
                else if constexpr (std::is_same_v<C, wire::Quit>)
                    std::exit (0);
            },
            command);
    }

    /** Writes what is due; the time until the next, or -1 when nothing waits. */
    int writeDue()
    {
        while (! later.empty() && later.begin()->first <= Clock::now())
        {
            write (later.begin()->second);
            later.erase (later.begin());
        }
        if (splitUntil && (later.empty() || later.begin()->first > *splitUntil))
            splitUntil.reset(); // the line in pieces is out, and what waited behind it
        if (later.empty())
            return -1;
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (later.begin()->first - Clock::now());
        return static_cast<int> (std::max<long> (1, wait.count()));
    }
};
} // namespace

int main (int argc, char** argv)
{
    StandIn standIn;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string (argv[i]) == "--data")
            standIn.log.open (std::string (argv[i + 1]) + "/commands.log", std::ios::app);

    wire::LineFramer input;
    standIn.emit (wire::Ready{});
    for (;;)
    {
        pollfd watched{STDIN_FILENO, POLLIN, 0};
        if (::poll (&watched, 1, standIn.writeDue()) <= 0)
            continue;
        char buffer[65536];
        auto n = ::read (STDIN_FILENO, buffer, sizeof (buffer));
        if (n <= 0 || ! input.append ({buffer, static_cast<size_t> (n)}))
            return 0;
        while (auto line = input.nextLine())
        {
            standIn.log << *line << std::endl;
            if (auto command = wire::decodeCommand (*line))
                standIn.handle (*command);
        }
    }
}
