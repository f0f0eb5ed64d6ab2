#pragma once

#include "LineChannel.h"
#include "WebView.h"
#include "platform/processes/ChildProcess.h"
#include "platform/threads/MessageThread.h"
#include "webprotocol/WebProtocol.h"

#include <juce_events/juce_events.h>

#include <map>

namespace tsh
{
class HelperWebView;

/**
    The web views on the tindle-hub-web helper: which running helper holds which view, the store
    requests owed, and the watchdog. The wire protocol, the framing (LineChannel) and the process
    start (ChildProcess) are their own pieces. Message thread only.
*/
class HelperWebEngine final : public WebEngine, public WebsiteDataStore, private juce::Timer
{
public:
    HelperWebEngine (std::string helperPath, std::string dataFolder, HelperHeartbeat);
    ~HelperWebEngine() override;

    std::unique_ptr<WebView> makeView() override;
    WebsiteDataStore& dataStore() override { return *this; }
    void prepare() override;
    void rest() override;

    void allCookies (std::function<void (std::optional<std::vector<WebCookie>>)>) override;
    void removeAllData (std::function<void (bool)>) override;

    // For the views.

    /**
        Sends a view's command to a running helper that holds the view, starting one first when
        none runs; false when no helper took it. A helper that cannot start is reported to the
        view on a later turn.
    */
    bool sendFor (HelperWebView&, const webprotocol::Command&);
    /** The view is going: the helper closes it. */
    void forget (HelperWebView&);
    /** Answers a deferred decision, unless the helper that asked has ended meanwhile. */
    void answer (long askedIn, long decision, NavigationPolicy);
    long newScriptId() { return nextScript++; }
    /** Answers are owed: the watchdog runs until they have come. */
    void watch();

private:
    /** A running helper: the child process and the channel to it. */
    struct RunningHelper
    {
        RunningProcess process;
        LineChannel channel;
    };

    bool ensureRunning();
    void holdView (HelperWebView&);
    void send (const webprotocol::Command&);
    void readable();
    void dispatch (const webprotocol::Event&);
    void dispatchToView (long viewId, const webprotocol::Event&);
    void endHelper (bool report);
    /** Moves the running helper aside to end by itself (the store written out); no view is held by it then. */
    void letHelperGo();
    void leavingReadable();
    void reportEnded (long viewId);
    bool owesAnswers() const;
    void timerCallback() override;

    std::string helperPath, dataFolder;
    HelperHeartbeat heartbeat;
    std::optional<RunningHelper> helper;
    /** A helper told to quit while the program runs on; reaped once it has closed its end. */
    std::optional<RunningHelper> leaving;
    long generation = 0; // a serial, not a lifetime: tells an earlier helper process's calls from the current one's
    long nextView = 1, nextRequest = 1, nextScript = 1, nextPing = 1;
    std::chrono::steady_clock::time_point lastHeard;
    std::optional<std::chrono::steady_clock::time_point> pingSentAt;
    std::map<long, HelperWebView*> views;
    std::map<long, std::function<void (std::optional<std::vector<WebCookie>>)>> cookieRequests;
    std::map<long, std::function<void (bool)>> clearRequests;
    LifetimeGuard lifetime;
};
} // namespace tsh
