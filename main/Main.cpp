#include "BuildSettings.h"
#include "hub/Hub.h"
#include "platform/BundleResources.h"
#include "platform/HttpClient.h"
#include "platform/UserDefaults.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/** The application object: it holds the platform services and the one controller for the whole run. */
class HubApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Tindle Sounds Hub"; }
    const juce::String getApplicationVersion() override { return juce::String (std::string (build::hubVersion)); }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        hub = std::make_unique<Hub> (HubEnvironment { defaults, resources, *http, [] { quit(); } });
        hub->applicationDidFinishLaunching();
    }

    void shutdown() override { hub.reset(); }
    void systemRequestedQuit() override { quit(); }

private:
    UserDefaults defaults { UserDefaults::standardFile() };
    BundleResources resources = BundleResources::besideExecutable();
    std::unique_ptr<HttpClient> http = makeCurlHttpClient();
    std::unique_ptr<Hub> hub;
};
} // namespace tsh

START_JUCE_APPLICATION (tsh::HubApplication)
