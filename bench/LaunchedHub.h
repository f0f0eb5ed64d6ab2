#pragma once

// The program's controller as the benchmarks in the demo world run it: the real services, the
// real web helper beside the executable, settings and web data in a folder of its own, and the
// sign-in through the account sheet as a user does it.

#include "account/AccountPanel.h"
#include "hub/Hub.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/network/HttpClient.h"

#include "WorldBench.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace tsh::bench
{
/** A folder in the temporary folder for one run, removed with everything in it at the end. */
class RunFolder
{
public:
    explicit RunFolder (const std::string& name)
        : path (std::filesystem::temp_directory_path() / (name + "-" + std::to_string (::getpid())))
    {
        std::filesystem::create_directories (path);
    }
    ~RunFolder() { std::filesystem::remove_all (path); }

    RunFolder (const RunFolder&) = delete;
    RunFolder& operator= (const RunFolder&) = delete;

    const std::filesystem::path path;
};

/** The controller with the program's own services, launched as the program launches it. */
class LaunchedHub
{
public:
    explicit LaunchedHub (const std::string& name)
        : folder (name)
    {
        launch();
    }
    ~LaunchedHub() { end(); }

    Hub& operator*() { return *hub; }
    Hub* operator->() { return hub.get(); }

    /** Quits and starts again on the same settings and web data, as the user's next run of the program does. */
    void relaunch()
    {
        end();
        launch();
    }

private:
    void launch()
    {
        engine = makeHelperWebEngine (helperBesideExecutable(), (folder.path / "web").string());
        hub =
            std::make_unique<Hub> (HubEnvironment{defaults, resources, *http, [] {}, LibraryState::catalogueURL(), engine.get()});
        hub->applicationDidFinishLaunching();
    }

    void end()
    {
        hub.reset();
        engine.reset(); // the helper ends and writes out its store
    }

    RunFolder folder;
    UserDefaults defaults{folder.path / "settings.json"};
    BundleResources resources = BundleResources::besideExecutable();
    std::unique_ptr<HttpClient> http = makeCurlHttpClient();
    std::unique_ptr<WebEngine> engine;
    std::unique_ptr<Hub> hub;
};

struct SignInTimes
{
    /** From "Sign in" pressed to the sign-in form shown; absent when it was never shown. */
    std::optional<double> formMs;
    /** From the form sent to "Account verified."; absent when that never came. */
    std::optional<double> verifiedMs;
};

/** Presses "Sign in", fills in the form when it is shown and sends it, as a user does. */
inline SignInTimes signInThroughSheet (Hub& hub, const std::string& email, const std::string& password)
{
    using Clock = std::chrono::steady_clock;
    auto since = [] (Clock::time_point start)
    { return std::chrono::duration<double, std::milli> (Clock::now() - start).count(); };

    SignInTimes times;
    const auto pressed = Clock::now();
    hub.signIn (false);
    if (! pumpUntil ([&] { return hub.accountPanel() != nullptr && hub.accountPanel()->mode() == "login"; },
                     std::chrono::seconds (30)))
        return times;
    times.formMs = since (pressed);

    hub.accountPanel()->email.setText (email);
    hub.accountPanel()->password.setText (password);
    const auto submitted = Clock::now();
    hub.accountPanel()->send();
    if (pumpUntil ([&] { return hub.model().message.get() == "Account verified."; }, std::chrono::seconds (30)))
        times.verifiedMs = since (submitted);
    return times;
}
} // namespace tsh::bench
