#include "BuildSettings.h"
#include "CommandLine.h"
#include "hub/Hub.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/files/PartialFileLedger.h"
#include "platform/network/HttpClient.h"
#include "platform/threads/MessageThread.h"
#include "platform/web/WebView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <vector>

namespace tsh
{
/**
    The claim made before JUCE starts; JUCE makes the application object through a plain function,
    so it is found here. It outlives the application object.
*/
SingleInstance* claimedInstance = nullptr;

/** The application object: it holds the platform services and the one controller for the whole run. */
class HubApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Tindle Sounds Hub"; }
    const juce::String getApplicationVersion() override { return juce::String (std::string (build::hubVersion)); }
    // One instance is kept by SingleInstance, before JUCE starts; JUCE's own check cannot reach the
    // running program on Linux.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // A request that comes before the window exists is answered once the message loop runs.
        if (claimedInstance != nullptr)
            raiseRequests = claimedInstance->serve (
                [this]
                {
                    guard.post (
                        [this]
                        {
                            if (hub != nullptr)
                                hub->raiseWindow();
                        });
                });
        hub = std::make_unique<Hub> (HubEnvironment{defaults, resources, *http, [] { quit(); }});
        hub->applicationDidFinishLaunching();
    }

    void shutdown() override
    {
        raiseRequests.reset();
        hub.reset();
    }
    void systemRequestedQuit() override { quit(); }

private:
    LifetimeGuard guard;
    UserDefaults defaults{UserDefaults::standardFile()};
    // Made once this program holds the instance: it removes what a killed run was writing.
    PartialFileLedger partialFiles{PartialFileLedger::standardFolder()};
    BundleResources resources = BundleResources::besideExecutable();
    std::unique_ptr<HttpClient> http = makeCurlHttpClient();
    std::unique_ptr<Hub> hub;
    std::unique_ptr<RaiseRequests> raiseRequests;
};
} // namespace tsh

// Defines juce_CreateApplication but no main, which leaves room for the one below.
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
        std::cerr << tsh::cannotOpenWindow (*problem);
        return 1;
    }

    // Before anything reads the settings: a second launch raises the running program's window and ends.
    const auto settings = tsh::UserDefaults::standardFile();
    tsh::SingleInstance instance (tsh::SingleInstance::standardFolders (settings.parent_path()),
                                  {settings, tsh::standardWebDataFolder()});
    if (instance.role() == tsh::SingleInstance::Role::later)
    {
        if (! instance.askToRaise())
            std::cerr << "Tindle Sounds Hub is already running.\n";
        return 0;
    }
    if (! instance.problem().empty())
        std::cerr << instance.problem() << "\n";
    tsh::claimedInstance = &instance;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
