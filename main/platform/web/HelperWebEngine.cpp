#include "HelperWebEngine.h"
#include "HelperWebView.h"

#include "webprotocol/Overloaded.h"

#include <sys/socket.h>

#include <filesystem>

namespace tsh
{
namespace
{
    using Clock = std::chrono::steady_clock;
    namespace wire = webprotocol;

    /** How long a helper that is leaving may take to write out its store. */
    constexpr auto quitGrace = std::chrono::seconds (2);

    template <typename Completion>
    Completion take (std::map<long, Completion>& requests, long requestId)
    {
        auto found = requests.find (requestId);
        if (found == requests.end())
            return {};
        auto completion = std::move (found->second);
        requests.erase (found);
        return completion;
    }
} // namespace

HelperWebEngine::HelperWebEngine (std::string path, std::string folder, HelperHeartbeat beat)
    : helperPath (std::move (path))
    , dataFolder (std::move (folder))
    , heartbeat (beat)
{
}

HelperWebEngine::~HelperWebEngine()
{
    stopTimer();
    endHelper (false);
    if (leaving)
    {
        juce::LinuxEventLoop::unregisterFdCallback (leaving->channel.descriptor());
        leaving->process.waitForExit (quitGrace);
    }
}

std::unique_ptr<WebView> HelperWebEngine::makeView()
{
    auto view = std::make_unique<HelperWebView> (*this, nextView++);
    views[view->id] = view.get();
    return view;
}

void HelperWebEngine::prepare()
{
    // The helper, and in it the views that exist, so that their content processes start now.
    if (! ensureRunning())
        return;
    for (auto& [id, view] : views)
        holdView (*view);
}

void HelperWebEngine::rest()
{
    if (! helper || owesAnswers() || helper->channel.hasBacklog())
        return;
    stopTimer();
    letHelperGo();
}

void HelperWebEngine::letHelperGo()
{
    // One helper leaving at a time: an earlier one still going is ended now.
    if (leaving)
        juce::LinuxEventLoop::unregisterFdCallback (leaving->channel.descriptor());
    leaving.reset();

    juce::LinuxEventLoop::unregisterFdCallback (helper->channel.descriptor());
    helper->channel.send (wire::encode (wire::Quit{}));
    ::shutdown (helper->channel.descriptor(), SHUT_WR);
    leaving = std::move (helper);
    helper.reset();
    ++generation;
    pingSentAt.reset();
    for (auto& [id, view] : views)
        view->createdIn = 0;
    // Not waited for here: the helper's end of the socket closes when it has gone.
    juce::LinuxEventLoop::registerFdCallback (leaving->channel.descriptor(), [this] (int) { leavingReadable(); });
}

void HelperWebEngine::leavingReadable()
{
    if (! leaving)
        return;
    leaving->channel.read(); // what it still says is void
    if (leaving->channel.end() == LineChannel::End::none)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (leaving->channel.descriptor());
    leaving->process.waitForExit (quitGrace); // it has closed its end: its exit is a moment away
    leaving.reset();
}

void HelperWebEngine::allCookies (std::function<void (std::optional<std::vector<WebCookie>>)> completion)
{
    if (! ensureRunning())
        return lifetime.post ([completion = std::move (completion)] { completion (std::nullopt); });
    auto requestId = nextRequest++;
    cookieRequests[requestId] = std::move (completion);
    send (wire::ListCookies{requestId});
    watch();
}

void HelperWebEngine::removeAllData (std::function<void (bool)> completion)
{
    if (! ensureRunning())
        return lifetime.post ([completion = std::move (completion)] { completion (false); });
    auto requestId = nextRequest++;
    clearRequests[requestId] = std::move (completion);
    send (wire::ClearData{requestId});
    watch();
}

bool HelperWebEngine::sendFor (HelperWebView& view, const wire::Command& command)
{
    if (! ensureRunning())
    {
        lifetime.post ([this, id = view.id] { reportEnded (id); });
        return false;
    }
    holdView (view);
    send (command);
    return helper.has_value();
}

void HelperWebEngine::forget (HelperWebView& view)
{
    views.erase (view.id);
    if (helper && view.createdIn == generation)
        send (wire::CloseView{view.id});
}

void HelperWebEngine::answer (long askedIn, long decision, NavigationPolicy policy)
{
    if (askedIn == generation && helper)
        send (wire::Answer{decision, policy});
}

void HelperWebEngine::watch()
{
    if (helper && ! isTimerRunning())
        startTimer (static_cast<int> (heartbeat.beat.count()));
}

bool HelperWebEngine::ensureRunning()
{
    if (helper)
        return true;
    if (leaving)
    {
        // The store's files are the next helper's: the one leaving finishes writing them first.
        juce::LinuxEventLoop::unregisterFdCallback (leaving->channel.descriptor());
        leaving->process.waitForExit (quitGrace);
        leaving.reset();
    }

    std::error_code ignored;
    std::filesystem::create_directories (dataFolder, ignored);
    std::filesystem::permissions (dataFolder, std::filesystem::perms::owner_all, ignored);

    auto started = startConnectedProcess (helperPath, {"--data", dataFolder});
    if (! started.launched())
        return false;

    helper.emplace (RunningHelper{std::move (*started.process), LineChannel (std::move (started.channel))});
    ++generation;
    lastHeard = Clock::now();
    pingSentAt.reset();
    juce::LinuxEventLoop::registerFdCallback (helper->channel.descriptor(),
                                              [this, thisGeneration = generation] (int)
                                              {
                                                  if (thisGeneration == generation)
                                                      readable();
                                              });
    return true;
}

void HelperWebEngine::holdView (HelperWebView& view)
{
    if (helper && view.createdIn != generation)
    {
        view.createdIn = generation;
        send (wire::NewView{view.id});
    }
}

void HelperWebEngine::send (const wire::Command& command)
{
    if (! helper)
        return;
    helper->channel.send (wire::encode (command));
    if (helper->channel.end() != LineChannel::End::none)
        endHelper (true);
    else if (helper->channel.hasBacklog())
        watch(); // the timer writes the rest, or finds the helper not reading
}

void HelperWebEngine::readable()
{
    auto lines = helper->channel.read();
    const auto thisGeneration = generation;
    for (const auto& line : lines)
    {
        // Anything the helper says shows that it is alive.
        lastHeard = Clock::now();
        pingSentAt.reset();
        if (auto event = wire::decodeEvent (line))
            dispatch (*event);
        if (thisGeneration != generation)
            return; // a handler ended the helper; what it sent is void
    }
    if (helper && helper->channel.end() != LineChannel::End::none)
        endHelper (true); // end of file, or a peer that broke the framing: the helper is gone
}

void HelperWebEngine::dispatch (const wire::Event& event)
{
    std::visit (wire::Overloaded{[this] (const wire::CookiesEvent& listed)
                                 {
                                     if (auto completion = take (cookieRequests, listed.id))
                                         completion (listed.ok ? std::optional (listed.cookies) : std::nullopt);
                                 },
                                 [this] (const wire::ClearedEvent& cleared)
                                 {
                                     if (auto completion = take (clearRequests, cleared.id))
                                         completion (cleared.ok);
                                 },
                                 [] (const wire::Ready&) {}, [] (const wire::PongEvent&) {},
                                 [this, &event] (const auto& aboutAView) { dispatchToView (aboutAView.view, event); }},
                event);
}

void HelperWebEngine::dispatchToView (long viewId, const wire::Event& event)
{
    auto view = views.find (viewId);
    if (view != views.end() && view->second->createdIn == generation)
        return view->second->handle (event);
    // A decision for a view the program has forgotten is refused.
    if (auto* action = std::get_if<wire::ActionEvent> (&event))
        send (wire::Answer{action->decision, NavigationPolicy::cancel});
    else if (auto* response = std::get_if<wire::ResponseEvent> (&event))
        send (wire::Answer{response->decision, NavigationPolicy::cancel});
}

void HelperWebEngine::endHelper (bool report)
{
    if (! helper)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (helper->channel.descriptor());
    if (! report)
    {
        // Leaving: let the helper end by itself so the store is written out, briefly.
        helper->channel.send (wire::encode (wire::Quit{}));
        ::shutdown (helper->channel.descriptor(), SHUT_WR);
        helper->process.waitForExit (quitGrace);
    }
    helper.reset(); // a helper still running is killed and reaped
    ++generation;   // no view is held by a running helper now
    pingSentAt.reset();

    auto cookies = std::exchange (cookieRequests, {});
    auto clears = std::exchange (clearRequests, {});
    if (! report)
        return;

    std::vector<long> ended;
    for (auto& [id, view] : views)
    {
        if (view->createdIn != 0)
            ended.push_back (id);
        view->createdIn = 0;
    }
    // Told on a later turn, never inside the call that found the helper gone.
    lifetime.post (
        [this, ended, cookies = std::move (cookies), clears = std::move (clears)]
        {
            for (auto& [id, completion] : cookies)
                completion (std::nullopt);
            for (auto& [id, completion] : clears)
                completion (false);
            for (auto id : ended)
                reportEnded (id);
        });
}

void HelperWebEngine::reportEnded (long viewId)
{
    auto view = views.find (viewId);
    if (view != views.end())
        view->second->helperEnded();
}

bool HelperWebEngine::owesAnswers() const
{
    if (! cookieRequests.empty() || ! clearRequests.empty())
        return true;
    for (auto& [id, view] : views)
        if (view->createdIn == generation && view->owesAnswers())
            return true;
    return false;
}

// The watchdog: writes what waits, pings a quiet helper that owes answers, ends a silent one.
void HelperWebEngine::timerCallback()
{
    if (! helper)
        return stopTimer();
    helper->channel.flush();
    if (helper->channel.end() != LineChannel::End::none)
        return endHelper (true);

    const auto now = Clock::now();
    if (pingSentAt && now - *pingSentAt > heartbeat.silenceLimit)
        return endHelper (true);
    if (! pingSentAt && ! owesAnswers() && ! helper->channel.hasBacklog())
        return stopTimer();
    if (! pingSentAt && now - lastHeard >= heartbeat.beat)
    {
        pingSentAt = now;
        send (wire::Ping{nextPing++});
    }
}

std::unique_ptr<WebEngine> makeHelperWebEngine (std::string helperPath, std::string dataFolder, HelperHeartbeat heartbeat)
{
    return std::make_unique<HelperWebEngine> (std::move (helperPath), std::move (dataFolder), heartbeat);
}
} // namespace tsh
