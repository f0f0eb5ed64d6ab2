#pragma once

#include "hub/Hub.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/network/HttpClient.h"
#include "platform/web/WebView.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <memory>

namespace tsh::test
{
/**
    The controller as the program makes it, on folders of the test's own: settings in a fresh
    folder, the built resources, the real HTTP client, and a web engine whose helper is not there,
    so that no web session starts. launch() makes it and finishes launching; end() ends it, at the
    latest when the parts go.
*/
struct HubWithoutHelperParts
{
    TempFolder folder;
    UserDefaults defaults{folder / "settings.json"};
    BundleResources resources{TSH_BUILD_RESOURCES};
    std::unique_ptr<HttpClient> http = makeCurlHttpClient();
    std::unique_ptr<WebEngine> engine = makeHelperWebEngine ((folder / "no-helper-here").string(), (folder / "web").string());
    std::unique_ptr<Hub> hub;

    ~HubWithoutHelperParts() { end(); }

    /** The controller goes, with what it posted: before anything it uses that a test made after these parts. */
    void end()
    {
        hub.reset();
        pumpPending();
    }

    void launch()
    {
        // Port 9 on loopback refuses at once: the launch's catalogue refresh fails quietly.
        hub = std::make_unique<Hub> (
            HubEnvironment{defaults, resources, *http, [] {}, "http://127.0.0.1:9/catalogue.json", engine.get()});
        hub->applicationDidFinishLaunching();
    }
};
} // namespace tsh::test
