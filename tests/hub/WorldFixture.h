#pragma once

// The controller with the real web helper in the demo world (site/world), for end-to-end tests.

#include "account/AccountPanel.h"
#include "account/AccountSheet.h"
#include "hub/Hub.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/network/HttpClient.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "ui/sheets/SaveDestinationSheet.h"
#include "ui/sheets/WindowAlert.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tsh::test
{
using namespace std::chrono_literals;

/** The world's control endpoint: fault switches and what the site received. */
struct WorldControl
{
    std::string base = std::getenv ("TINDLE_WORLD_CONTROL") != nullptr ? std::getenv ("TINDLE_WORLD_CONTROL") : "";

    static size_t append (char* data, size_t size, size_t count, void* body)
    {
        static_cast<std::string*> (body)->append (data, size * count);
        return size * count;
    }

    nlohmann::json call (const std::string& method, const std::string& path,
                         const std::optional<nlohmann::json>& body = std::nullopt) const
    {
        std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), &curl_easy_cleanup);
        std::string answer, payload = body ? body->dump() : std::string();
        auto url = base + path;
        curl_easy_setopt (curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt (curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt (curl.get(), CURLOPT_WRITEFUNCTION, append);
        curl_easy_setopt (curl.get(), CURLOPT_WRITEDATA, &answer);
        if (body)
            curl_easy_setopt (curl.get(), CURLOPT_POSTFIELDS, payload.c_str());
        curl_easy_perform (curl.get());
        return nlohmann::json::parse (answer, nullptr, false);
    }

    void fault (nlohmann::json spec) const { call ("POST", "/faults", std::move (spec)); }
    void clearFaults() const { call ("DELETE", "/faults"); }
    nlohmann::json requests (const std::string& route) const { return call ("GET", "/requests?route=" + route); }

    /** The world's folder: its logs and switches. */
    static std::filesystem::path folder() { return std::getenv ("TINDLE_WORLD_DIR"); }

    /** The stand-in opener's log: a line for each hand-off (target, status, what it inherited ...). */
    static std::vector<nlohmann::json> openedEntries()
    {
        std::vector<nlohmann::json> entries;
        std::ifstream log (folder() / "opened.log");
        for (std::string line; std::getline (log, line);)
            entries.push_back (nlohmann::json::parse (line));
        return entries;
    }

    /** What the world's stand-in opener was handed, one target per line of its log. */
    static std::vector<std::string> opened()
    {
        std::vector<std::string> targets;
        for (const auto& entry : openedEntries())
            targets.push_back (entry.value ("target", ""));
        return targets;
    }

    /**
        What the opener was handed, once it has logged at least this many hand-offs: it runs apart
        from the program, which has said it handed off before the opener is done.
    */
    static std::vector<std::string> openedOnceLogged (size_t count)
    {
        pumpUntil ([&] { return opened().size() >= count; }, 30s);
        return opened();
    }

    /**
        Makes the stand-in opener fail (status 4) once it started, as a desktop without a handler
        for the file does.
    */
    static void setOpenerFails (bool fails)
    {
        auto flag = folder() / "open-fails";
        if (fails)
            std::ofstream{flag};
        else
            std::filesystem::remove (flag);
    }
};

/** A controller on a settings file and web data of its own, launched inside the world. */
struct HubInWorld : testing::Test
{
    WorldControl world;
    TempFolder folder;
    /** Where the settings and web data live: the temporary folder, or one the caller keeps. */
    std::filesystem::path home = folder.path();
    UserDefaults defaults{home / "settings.json"};
    BundleResources resources{TSH_BUILD_RESOURCES};
    std::unique_ptr<HttpClient> http = makeCurlHttpClient();
    std::unique_ptr<WebEngine> engine = makeHelperWebEngine (helperBesideExecutable(), (home / "web").string());
    std::unique_ptr<Hub> hub;
    /** Where the tests save what they download. */
    TempFolder downloads;
    std::filesystem::path saveFolder = downloads.path();

    HubInWorld() = default;

    /** A run on settings and web data in a folder that outlives it, as a program that is killed leaves them. */
    explicit HubInWorld (std::filesystem::path keptHome)
        : home (std::move (keptHome))
    {
    }

    void SetUp() override
    {
        ASSERT_FALSE (world.base.empty()) << "runs inside the demo world (site/world)";
        ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "WebKitGTK needs an X server";
        // Hand-offs go to the world's stand-in opener, never to a desktop portal outside the world.
        ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");
        world.clearFaults();
    }

    void TearDown() override
    {
        hub.reset();
        pumpPending();
    }

    void launch (HubEnvironment environment)
    {
        hub = std::make_unique<Hub> (std::move (environment));
        hub->applicationDidFinishLaunching();
    }

    void launch (std::chrono::milliseconds pageTimeout = 25s)
    {
        auto env = environment();
        env.pageTimeout = pageTimeout;
        launch (std::move (env));
    }

    HubEnvironment environment()
    {
        return {defaults, resources, *http, [] {}, LibraryState::catalogueURL(), engine.get()};
    }

    /** Ends the web engine and its helper and starts a new one on the same website data, as a new run of the program would. */
    void restartEngine (HelperHeartbeat heartbeat = {})
    {
        hub.reset();
        pumpPending();
        engine.reset();
        engine = makeHelperWebEngine (helperBesideExecutable(), (home / "web").string(), heartbeat);
    }

    LibraryState& model() { return hub->model(); }
    AccountPanel* panel() { return hub->accountPanel(); }
    std::string status() { return panel() != nullptr ? panel()->status() : "(no panel)"; }

    bool inMode (const std::string& mode, std::chrono::milliseconds limit = 30s)
    {
        return pumpUntil ([&] { return panel() != nullptr && panel()->mode() == mode; }, limit);
    }

    void type (const std::string& user, const std::string& password)
    {
        panel()->email.setText (user);
        panel()->password.setText (password);
    }

    bool signedIn()
    {
        return pumpUntil ([&] { return model().session.get() && model().message.get() == "Account verified."; }, 30s);
    }

    /** Opens the sign-in sheet, as the library's "Sign in" does, and waits for its form. */
    void openSignInSheet()
    {
        hub->signIn (false);
        ASSERT_NE (hub->accountSheet(), nullptr);
        ASSERT_TRUE (inMode ("login")) << status();
    }

    /** Types details into the shown sign-in form and sends them. */
    void sendDetails (const std::string& user, const std::string& password)
    {
        type (user, password);
        panel()->send();
    }

    /** Types the demo customer's details into the shown sign-in form and sends them. */
    void submitDemoDetails()
    {
        sendDetails ("demo", "tindle-demo");
        ASSERT_TRUE (signedIn()) << status();
        EXPECT_EQ (hub->accountSheet(), nullptr);
    }

    /** The installer grant a product's row offers on this computer. */
    Grant installerOf (const std::string& id)
    {
        const auto& products = model().products.get();
        auto product = std::find_if (products.begin(), products.end(), [&] (const Product& p) { return p.id == id; });
        EXPECT_NE (product, products.end()) << id;
        auto grant = product != products.end() ? model().grant (*product, "installer") : std::nullopt;
        EXPECT_TRUE (grant.has_value()) << id;
        return grant.value_or (Grant{});
    }

    /** The session's grant of a product of this kind. */
    Grant grantOf (const std::string& id, const std::string& kind = "installer")
    {
        const auto& session = model().session.get();
        EXPECT_TRUE (session.has_value());
        if (session)
            for (const auto& grant : session->grants)
                if (grant.product == id && grant.kind == kind)
                    return grant;
        ADD_FAILURE() << "no " << kind << " grant for " << id;
        return {};
    }

    /** Saves the download that asks under a name in the download folder, as a user types it and presses Save. */
    void saveAs (const std::string& name)
    {
        ASSERT_TRUE (pumpUntil ([&] { return hub->saveSheet() != nullptr; }, 20s));
        auto& browser = hub->saveSheet()->browser();
        browser.setRoot (juce::File (juce::String (saveFolder.string())));
        browser.setFileName (juce::String (name));
        hub->saveSheet()->save();
    }

    /** Records every text a product's row shows, in order ("-" when it shows none), while the observation lives. */
    [[nodiscard]] Observation recordStatuses (const std::string& product, std::vector<std::string>& into)
    {
        return model().downloadStatus.observe (
            [product, &into] (const auto& all)
            {
                auto found = all.find (product);
                auto text = found == all.end() ? std::string ("-") : found->second;
                if (into.empty() || into.back() != text)
                    into.push_back (text);
            });
    }

    /** Whether the message line comes to say this. */
    bool said (const std::string& message, std::chrono::milliseconds limit = 30s)
    {
        return pumpUntil ([&] { return model().message.get() == message; }, limit);
    }

    /** The alert shown last, as "title: text", once one is shown; it is then dismissed. */
    std::string alert (std::chrono::milliseconds limit = 30s)
    {
        if (! pumpUntil ([&] { return ! hub->alertsShown().empty(); }, limit))
            return "(no alert)";
        auto* shown = hub->alertsShown().back();
        auto text = shown->panel().title.text() + ": " + shown->panel().message.text();
        shown->panel().ok.triggerClick();
        pumpPending();
        return text.toStdString();
    }

    /** Signs in as the demo customer through the sheet, as a user does. */
    void signInAsDemo()
    {
        ASSERT_NO_FATAL_FAILURE (openSignInSheet());
        ASSERT_NO_FATAL_FAILURE (submitDemoDetails());
    }
};
} // namespace tsh::test
