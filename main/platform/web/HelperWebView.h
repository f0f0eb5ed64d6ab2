#pragma once

#include "WebView.h"
#include "webprotocol/WebProtocol.h"

#include <map>

namespace tsh
{
class HelperWebEngine;

/**
    A web view held by the web helper: what the program knows of it (its address, its delegate)
    and the answers it is still owed. Message thread only, like its engine.
*/
class HelperWebView final : public WebView
{
public:
    HelperWebView (HelperWebEngine&, long viewId);
    ~HelperWebView() override;

    void load (const WebRequest&) override;
    void loadRequestOf (const NavigationAction&, std::chrono::milliseconds timeout) override;
    void stopLoading() override;
    std::optional<Url> url() const override { return address; }
    void evaluateJavaScript (const std::string& script, ScriptCompletion) override;
    void callAsyncJavaScript (const std::string& body, const nlohmann::json& arguments, ScriptCompletion) override;
    void setNavigationDelegate (NavigationDelegate* d) override { delegate = d; }

    /** An event the helper sent about this view. */
    void handle (const webprotocol::Event&);
    /** The helper that held this view ended, hung or could not start: its content process is gone. */
    void helperEnded();
    /** A load or a script has not answered yet. */
    bool owesAnswers() const { return loading || ! scripts.empty(); }

    const long id;
    /** The helper generation that holds this view; 0: none. */
    long createdIn = 0;

private:
    void runScript (long scriptId, const webprotocol::Command&, ScriptCompletion);
    void decide (long decision, const std::function<void (NavigationDelegate&, NavigationDelegate::Decide)>&);

    HelperWebEngine& engine;
    NavigationDelegate* delegate = nullptr;
    std::optional<Url> address;
    std::map<long, ScriptCompletion> scripts;
    bool loading = false;
};
} // namespace tsh
