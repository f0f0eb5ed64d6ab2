#include "BuildSettings.h"
#include "CommandLine.h"
#include "hub/Hub.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/network/HttpClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <vector>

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
        hub = std::make_unique<Hub> (HubEnvironment{defaults, resources, *http, [] { quit(); }});
        hub->applicationDidFinishLaunching();
    }

    void shutdown() override { hub.reset(); }
    void systemRequestedQuit() override { quit(); }

private:
    UserDefaults defaults{UserDefaults::standardFile()};
    BundleResources resources = BundleResources::besideExecutable();
    std::unique_ptr<HttpClient> http = makeCurlHttpClient();
    std::unique_ptr<Hub> hub;
};
} // namespace tsh

JUCE_CREATE_APPLICATION_DEFINE (tsh::HubApplication)

// The command line is answered, and a missing display refused, before JUCE starts and before the
// application object reads or writes any file.
int main (int argc, char* argv[])
{
    const std::vector<std::string_view> arguments (argv + 1, argv + argc);
    if (auto answer = tsh::answerCommandLine (arguments))
    {
        (answer->onStandardError ? std::cerr : std::cout) << answer->text;
        return answer->exitStatus;
    }
    if (auto problem = tsh::missingDisplay())
    {
        std::cerr << *problem;
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
