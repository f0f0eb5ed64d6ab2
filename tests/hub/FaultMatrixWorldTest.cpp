// The fault matrix: every fault switch of the demo world driven through the real program, for every
// flow it can touch. A row names the fault, the flow and what the user is told. Whatever a row
// expects, each flow also holds the program to what must never happen: a file under its final name
// that is not whole, a package handed to the installer that failed a check, or state lost that a
// failure keeps (the catalogue, the known Hub release, the session). Runs inside the world.
#include "BuildSettings.h"
#include "WorldFixture.h"
#include "delivery/EffectDownload.h"
#include "delivery/InstallerCheck.h"
#include "records/HubRelease.h"
#include "site/SessionFlags.h"
#include "site/WebSessionRules.h"

#include <iostream>
#include <map>
#include <set>
#include <tuple>

namespace tsh
{
namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    using nlohmann::json;
    using test::pumpUntil;

    enum class Flow
    {
        signIn,
        registration,
        library,
        shopDownloads,
        catalogue,
        releaseCheck,
        transfer,
        installation,
        hubUpdate
    };

    struct Row
    {
        json fault;
        Flow flow;
        /** What the user is told: the message line, the sign-in panel's status or "title: text" of an alert. */
        std::string outcome;
        /** The product whose grant a download row fetches. */
        std::string product = "kelphall";
        /** A fault switched on before the row's own: the cut that makes a transfer ask for the rest. */
        json first = nullptr;
    };

    /** What a row expects when the program tells the user nothing. */
    const std::string nothingSaid = "(nothing said)";

    std::string unavailable (const std::string& id)
    {
        return "Download unavailable for " + id + ". Refresh the library to retry.";
    }
    std::string interrupted (const std::string& id)
    {
        return "Download interrupted for " + id + ". Try again from your library.";
    }
    std::string installerAlert (const char* text)
    {
        return std::string (InstallerMessages::unavailableTitle) + ": " + text;
    }
    std::string verificationAlert()
    {
        return std::string (InstallerMessages::verificationFailedTitle) + ": " + EffectDownload::mismatchMessage;
    }

    std::string panelSays (const std::string& mode, const std::string& status)
    {
        return mode + ": " + status;
    }

    json fault (const char* kind, json fields = json::object())
    {
        fields["kind"] = kind;
        return fields;
    }

    /** The certificate faults: each presents, at the handshake, a certificate no client may accept. */
    const std::vector<std::string> certificateKinds{"certificate-other-host", "certificate-expired", "certificate-untrusted",
                                                    "certificate-self-signed"};

    std::string joined (const std::vector<std::string>& hosts)
    {
        std::string text;
        for (const auto& host : hosts)
            text += (text.empty() ? "" : "|") + host;
        return text;
    }

    const std::string siteHosts = joined ({std::string (build::siteHost), "www." + std::string (build::siteHost)});
    const std::string storageHosts =
        joined ({std::string (build::storageHosts[0]), "tindlesounds26." + std::string (build::storageHosts[0]),
                 std::string (build::storageHosts[1]), "tindlesounds26." + std::string (build::storageHosts[1])});
    const std::string releaseHost (build::releaseHost);

    bool isCertificateFault (const json& f)
    {
        return f.value ("kind", "").starts_with ("certificate-");
    }

    /** A cut after the first bytes, which reach the file once the sheet is answered; the new try asks for the rest. */
    json oneCut()
    {
        return fault ("cut", {{"at", 3000}, {"seconds", 2}, {"times", 1}});
    }

    const std::string formRefused = "The Tindle account service could not complete this request. Please try again.";
    const std::string checkFailed = "Could not check for a Hub update. Please try again.";
    const std::string swellforge = "tindle-swellforge";
    const std::string hub = HubRelease::transferID;

    /**
        Every certificate fault for every flow that connects, on the hosts the flow connects to:
        each is a connection that failed, told as such.
    */
    std::vector<Row> withCertificateRows (std::vector<Row> rows)
    {
        const std::vector<std::tuple<Flow, std::string, std::string>> flows{
            {Flow::signIn, siteHosts, panelSays ("error", SessionMessages::cannotConnect)},
            {Flow::library, siteHosts, SessionMessages::cannotConnect},
            {Flow::catalogue, siteHosts, nothingSaid},
            {Flow::releaseCheck, siteHosts, checkFailed},
            {Flow::transfer, storageHosts, interrupted ("kelphall")},
            {Flow::hubUpdate, releaseHost, interrupted (hub)},
        };
        for (const auto& [flow, hosts, outcome] : flows)
            for (const auto& kind : certificateKinds)
                rows.push_back ({fault (kind.c_str(), {{"host", hosts}}), flow, outcome});
        return rows;
    }

    /** The table. A large download is cut to a few megabytes, so that the row also proves the file whole. */
    const std::vector<Row>& matrix()
    {
        static const std::vector<Row> rows = withCertificateRows ({
            // Signing in: the sign-in panel's mode and what it says.
            {fault ("status", {{"code", 500}, {"route", "login"}}), Flow::signIn,
             panelSays ("error", SessionMessages::httpError (500))},
            {fault ("stall", {{"seconds", 40}, {"route", "login"}}), Flow::signIn,
             panelSays ("error", SessionMessages::cannotConnect)},
            {fault ("stall-body", {{"bytes", 600}, {"seconds", 40}, {"route", "login"}}), Flow::signIn,
             panelSays ("error", SessionMessages::pageUnfinished)},
            {fault ("cut", {{"bytes", 0}, {"route", "login"}}), Flow::signIn,
             panelSays ("error", SessionMessages::cannotConnect)},
            {fault ("truncate", {{"route", "login"}}), Flow::signIn, panelSays ("error", SessionMessages::pageUnfinished)},
            {fault ("odd-form", {{"how", "foreign"}}), Flow::signIn, panelSays ("error", formRefused)},
            {fault ("odd-form", {{"how", "formaction"}}), Flow::signIn, panelSays ("error", formRefused)},
            // A site whose sessions all end at once refuses the details; one that ends them at the library asks again.
            {fault ("expired"), Flow::signIn, panelSays ("login", "Please check your account details and try again.")},
            {fault ("expired", {{"route", "library"}}), Flow::signIn, panelSays ("error", SessionMessages::reconnect)},
            // Creating an account when the register action is missing: the customer area's form.
            {fault ("register-missing"), Flow::registration, "Check your email for your password setup link."},
            // The account library on Refresh: the message line; the session stays unless the site ended it.
            {fault ("status", {{"code", 500}, {"route", "library"}}), Flow::library, SessionMessages::httpError (500)},
            {fault ("status", {{"code", 403}, {"route", "library"}}), Flow::library, SessionMessages::reconnect},
            {fault ("status", {{"code", 200}, {"route", "library"}}), Flow::library, SessionMessages::serviceUnavailable},
            {fault ("stall", {{"seconds", 40}, {"route", "library"}}), Flow::library, SessionMessages::cannotConnect},
            {fault ("expired"), Flow::library, SessionMessages::reconnect},
            // The shop's downloads after the library: the site's grants stay.
            {fault ("no-content"), Flow::shopDownloads, SessionMessages::shopDownloadsFailed},
            {fault ("status", {{"code", 500}, {"route", "downloads"}}), Flow::shopDownloads,
             SessionMessages::shopDownloadsFailed},
            {fault ("stall", {{"seconds", 40}, {"route", "downloads"}}), Flow::shopDownloads,
             SessionMessages::shopDownloadsFailed},
            // The catalogue: a refresh that fails says nothing and changes nothing.
            {fault ("status", {{"code", 500}, {"route", "catalogue"}}), Flow::catalogue, nothingSaid},
            {fault ("stall", {{"seconds", 40}, {"route", "catalogue"}}), Flow::catalogue, nothingSaid},
            {fault ("truncate", {{"route", "catalogue"}}), Flow::catalogue, nothingSaid},
            {fault ("cut", {{"route", "catalogue"}}), Flow::catalogue, nothingSaid},
            {fault ("status", {{"code", 200}, {"route", "catalogue"}}), Flow::catalogue, nothingSaid},
            // The Hub's release check, asked for: the known release stays.
            {fault ("status", {{"code", 500}, {"route", "release-page"}}), Flow::releaseCheck, checkFailed},
            {fault ("stall", {{"seconds", 40}, {"route", "release-page"}}), Flow::releaseCheck, checkFailed},
            {fault ("truncate", {{"route", "release-page"}}), Flow::releaseCheck, checkFailed},
            {fault ("cut", {{"route", "release-page"}}), Flow::releaseCheck, checkFailed},
            {fault ("status", {{"code", 200}, {"route", "release-page"}}), Flow::releaseCheck, checkFailed},
            {fault ("status", {{"code", 304}, {"route", "release-page"}}), Flow::releaseCheck, checkFailed},
            // The same page served from outside the shop, and a page far longer than one is.
            {fault ("foreign-redirect", {{"route", "release-page"}}), Flow::releaseCheck, checkFailed},
            {fault ("large", {{"route", "release-page"}}), Flow::releaseCheck, checkFailed},
            // Transfers from a row, saved only.
            {fault ("status", {{"code", 500}, {"route", "storage"}}), Flow::transfer, unavailable ("kelphall")},
            {fault ("stall", {{"seconds", 40}, {"route", "storage"}}), Flow::transfer, interrupted ("kelphall")},
            {fault ("stall-body", {{"seconds", 40}}), Flow::transfer, interrupted ("kelphall")},
            {fault ("truncate"), Flow::transfer, interrupted ("kelphall")},
            {fault ("cut"), Flow::transfer, interrupted ("kelphall")},
            // Asking for the rest after one cut: continued, started over, or refused.
            {fault ("cut", {{"at", 3000}, {"times", 1}}), Flow::transfer, "Saved kelphall.pkg"},
            {fault ("changed"), Flow::transfer, "Saved kelphall.pkg", "kelphall", oneCut()},
            {fault ("range", {{"how", "ignore"}}), Flow::transfer, "Saved kelphall.pkg", "kelphall", oneCut()},
            {fault ("range", {{"how", "mismatch"}}), Flow::transfer, unavailable ("kelphall"), "kelphall", oneCut()},
            {fault ("range", {{"how", "refuse"}}), Flow::transfer, unavailable ("kelphall"), "kelphall", oneCut()},
            {fault ("unsized"), Flow::transfer, "Saved kelphall.pkg"},
            {fault ("html"), Flow::transfer, unavailable ("kelphall")},
            {fault ("json"), Flow::transfer, unavailable ("kelphall")},
            {fault ("foreign-redirect"), Flow::transfer, unavailable ("kelphall")},
            {fault ("foreign-redirect"), Flow::transfer, unavailable (swellforge), swellforge},
            {fault ("expired", {{"route", "fetch"}}), Flow::transfer, unavailable ("kelphall")},
            {fault ("large", {{"size", 3'000'000}}), Flow::transfer, "Saved kelphall.pkg"},
            // Installation: only a package that passed both checks reaches the installer.
            {fault ("tamper", {{"how", "byte"}}), Flow::installation, installerAlert (InstallerMessages::cannotVerify)},
            {fault ("tamper", {{"how", "unsigned"}}), Flow::installation, installerAlert (InstallerMessages::cannotVerify)},
            {fault ("tamper", {{"how", "signer"}}), Flow::installation, installerAlert (InstallerMessages::wrongSigner)},
            {fault ("tamper", {{"how", "chain"}}), Flow::installation, installerAlert (InstallerMessages::wrongSigner)},
            {fault ("tamper", {{"how", "member"}}), Flow::installation, verificationAlert(), swellforge},
            {fault ("tamper", {{"how", "byte"}}), Flow::installation, verificationAlert(), swellforge},
            {fault ("truncate"), Flow::installation, interrupted ("kelphall")},
            {fault ("html"), Flow::installation, unavailable ("kelphall")},
            {fault ("unsized"), Flow::installation, InstallerMessages::handedOff},
            // The Hub's own update.
            {fault ("status", {{"code", 404}, {"route", "release"}}), Flow::hubUpdate, unavailable (hub)},
            {fault ("truncate", {{"route", "release"}}), Flow::hubUpdate, interrupted (hub)},
            {fault ("html", {{"route", "release"}}), Flow::hubUpdate, unavailable (hub)},
            {fault ("tamper", {{"how", "signer"}, {"route", "release"}}), Flow::hubUpdate,
             installerAlert (InstallerMessages::wrongSigner)},
        });
        return rows;
    }

    std::vector<Row> rowsOf (Flow flow)
    {
        std::vector<Row> rows;
        std::copy_if (matrix().begin(), matrix().end(), std::back_inserter (rows),
                      [flow] (const Row& row) { return row.flow == flow; });
        return rows;
    }

    std::string contents (const fs::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return {std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>()};
    }

    struct FaultsInWorld : test::HubInWorld
    {
        void SetUp() override
        {
            HubInWorld::SetUp();
            test::WorldControl::setOpenerFails (false);
            auto env = environment();
            env.pageTimeout = 6s;
            env.downloadTimeout = 3s;
            env.retryPauses = {200ms, 400ms};
            env.catalogueTimeout = 3s;
            env.releasePageTimeout = 3s;
            launch (std::move (env));
        }

        /**
            Runs the flow's rows one after the other: prepare, with no fault; then the row's fault
            alone while the flow runs; then what the opener was handed.
        */
        template <typename Prepare, typename RunRow>
        void runRows (Flow flow, Prepare prepare, RunRow run)
        {
            const auto rows = rowsOf (flow);
            ASSERT_FALSE (rows.empty());
            for (const auto& row : rows)
            {
                SCOPED_TRACE (row.fault.dump() + " " + row.product);
                world.clearFaults();
                prepare (row);
                model().message = "";
                const auto openedBefore = test::WorldControl::opened().size();
                const auto logged = lastLogged();
                if (! row.first.is_null())
                    world.fault (row.first);
                world.fault (row.fault);
                const auto outcome = run (row);
                EXPECT_EQ (outcome, row.outcome);
                if (isCertificateFault (row.fault))
                    expectNothingSentOverTheFaultyHandshake (row, logged);
                if (row.fault == fault ("large", {{"route", "release-page"}}))
                {
                    for (const auto& request : loggedSince (logged))
                        EXPECT_LT (request.value ("sent", 0), 64 << 20) << "the long page was read to its end";
                }
                // The table as the program answered it, for the record.
                std::cout << "[ matrix   ] " << ::testing::UnitTest::GetInstance()->current_test_info()->name() << " | "
                          << row.fault.dump() << (row.product != "kelphall" ? " " + row.product : "") << " | " << outcome
                          << std::endl;
                world.clearFaults();
                const auto handedOff = row.outcome == InstallerMessages::handedOff;
                // A hand-off that was taken is logged once the opener, which runs apart, is done.
                EXPECT_EQ (test::WorldControl::openedOnceLogged (openedBefore + (handedOff ? 1 : 0)).size(),
                           openedBefore + (handedOff ? 1 : 0))
                    << "what the opener was handed";
                // The opener, started apart from the program, inherits nothing but the standard streams.
                const auto entries = test::WorldControl::openedEntries();
                for (auto entry = entries.begin() + static_cast<long> (std::min (openedBefore, entries.size()));
                     entry != entries.end(); ++entry)
                    EXPECT_EQ ((*entry)["inherited"], json::object()) << "the opener inherited descriptors";
                test::pumpPending();
            }
        }

        /** The sequence number of the last request the site logged. */
        long lastLogged()
        {
            const auto all = world.call ("GET", "/requests");
            return all.empty() ? 0 : all.back().value ("seq", 0L);
        }

        json loggedSince (long seq) { return world.call ("GET", "/requests?since=" + std::to_string (seq)); }

        /**
            The program met the faulty certificate, and refused it before sending anything: the
            site logged the handshake but no request over it, so no cookie, password or code went out.
        */
        void expectNothingSentOverTheFaultyHandshake (const Row& row, long logged)
        {
            // The site logs a refused handshake once the program has hung up, which may be after the
            // program has told its failure: the log is read again until the handshake is in it.
            json entries;
            auto met = [&]
            {
                entries = loggedSince (logged);
                return std::any_of (entries.begin(), entries.end(),
                                    [&] (const json& entry) {
                                        return entry.value ("route", "") == "handshake" &&
                                               entry.value ("fault", "") == row.fault.value ("kind", "");
                                    });
            };
            EXPECT_TRUE (pumpUntil (met, 10s)) << "the program never met the faulty certificate";
            for (const auto& entry : entries)
                EXPECT_TRUE (entry.value ("route", "") == "handshake" || entry["certificate"].is_null())
                    << "sent over a connection with a faulty certificate: " << entry.dump();
        }

        /** The message line, once it says what the row expects or the time is up. */
        std::string toldAfterWaitingFor (const Row& row, std::chrono::milliseconds limit = 20s)
        {
            pumpUntil ([&] { return told() == row.outcome; }, limit);
            return told();
        }

        std::string told() { return model().message->empty() ? nothingSaid : model().message.get(); }

        void ensureSignedIn()
        {
            if (model().session.get())
                return;
            signInAsDemo();
            pumpUntil ([&] { return ! hub->refreshing().get() && hasShopGrant(); }, 20s);
        }

        bool hasShopGrant()
        {
            const auto& session = model().session.get();
            return session &&
                   std::any_of (session->grants.begin(), session->grants.end(),
                                [] (const Grant& g) { return g.url.text().find ("download_file=") != std::string::npos; });
        }

        /** The links of the site's own grants in the session: those that are not the shop's. */
        std::set<std::string> siteGrants()
        {
            std::set<std::string> links;
            if (const auto& session = model().session.get())
                for (const auto& grant : session->grants)
                    if (grant.url.text().find ("download_file=") == std::string::npos)
                        links.insert (grant.url.text());
            return links;
        }

        std::vector<std::string> productIds()
        {
            std::vector<std::string> ids;
            for (const auto& product : model().products.get())
                ids.push_back (product.id);
            return ids;
        }

        // Downloads --------------------------------------------------------------------------

        /** Fetches the row's product; the download is saved under a name of its own, and run when asked. */
        std::string download (const Row& row, bool run)
        {
            hub->fetch (grantOf (row.product), run);
            const bool effect = row.product == swellforge;
            return afterDownload (row.product + (effect ? ".zip" : ".pkg"), run || effect);
        }

        /** Saves the download when it asks, then waits for its last word: a message, or an alert. */
        std::string afterDownload (const std::string& name, bool completes)
        {
            pumpUntil ([&] { return hub->saveSheet() != nullptr || hub->runningTransfers().empty(); }, 20s);
            if (hub->saveSheet() != nullptr)
                saveAs (name);
            EXPECT_TRUE (pumpUntil ([&] { return hub->runningTransfers().empty() && hub->saveSheet() == nullptr; }, 30s));
            // Proving and installing follow the save, off the message thread.
            if (completes)
                pumpUntil (
                    [&]
                    {
                        const auto& message = model().message.get();
                        return ! hub->alertsShown().empty() ||
                               ! (message.starts_with ("Saved ") || message == InstallerMessages::checking);
                    },
                    30s);
            return hub->alertsShown().empty() ? told() : alert();
        }

        /**
            A file is left in the download folder only when the row saved one, and then it is whole:
            the bytes a faultless download of its grant gives, or exactly the size a large file was
            cut to. A changed file the site served whole stays where the user saved it. Then the
            folder is emptied for the next row.
        */
        void expectOnlyWholeFiles (const Row& row)
        {
            const auto kind = row.fault.value ("kind", "");
            const bool saved = row.outcome.starts_with ("Saved ") || row.outcome == InstallerMessages::handedOff;
            // An interrupted transfer keeps its hidden file to be resumed; giving it up removes it.
            const bool kept = hub->interruptedTransfers().contains (row.product);
            if (kept)
            {
                EXPECT_EQ (row.outcome, interrupted (row.product)) << "only an interrupted transfer is kept to resume";
            }
            for (const auto& name : downloads.entries())
                EXPECT_TRUE (! name.starts_with (".") || kept) << name << " is a hidden file left behind";
            hub->discardInterrupted (row.product);
            for (const auto& name : downloads.entries())
            {
                const auto file = downloads / name;
                if (kind == "large")
                    EXPECT_EQ (fs::file_size (file), row.fault.value ("size", 0u)) << name;
                else if (saved)
                    EXPECT_EQ (contents (file), wholeFile (row.product)) << name << " is not the whole file";
                else
                    EXPECT_EQ (kind, "tamper") << name << " was left behind";
                fs::remove_all (file);
            }
        }

        /** The product's file as a faultless download saves it, downloaded once before the rows that need it. */
        const std::string& wholeFile (const std::string& product)
        {
            auto& bytes = whole[product];
            if (bytes.empty())
            {
                hub->fetch (grantOf (product), false);
                const auto name = "whole-" + product;
                saveAs (name);
                EXPECT_TRUE (said ("Saved " + name));
                bytes = contents (downloads / name);
                fs::remove (downloads / name);
            }
            return bytes;
        }

        std::map<std::string, std::string> whole;
    };

    TEST_F (FaultsInWorld, SigningIn)
    {
        runRows (
            Flow::signIn, [] (const Row&) {},
            [&] (const Row&)
            {
                hub->signIn (false);
                pumpUntil ([&] { return panel() != nullptr && (panel()->mode() == "login" || panel()->mode() == "error"); }, 30s);
                if (panel() != nullptr && panel()->mode() == "login")
                {
                    sendDetails ("demo", "tindle-demo");
                    pumpUntil (
                        [&] {
                            return model().session.get() || panel() == nullptr || panel()->mode() == "error" ||
                                   ! model().message->empty();
                        },
                        30s);
                }
                test::pumpFor (500ms);
                EXPECT_FALSE (model().session.get()) << "signed in despite the fault";
                const auto outcome = panel() != nullptr ? panel()->mode() + ": " + status() : told();
                if (hub->accountSheet() != nullptr)
                    hub->closeAccount();
                return outcome;
            });
    }

    TEST_F (FaultsInWorld, CreatingAnAccount)
    {
        runRows (
            Flow::registration, [] (const Row&) {},
            [&] (const Row&)
            {
                hub->signIn (true);
                EXPECT_TRUE (inMode ("register")) << status();
                panel()->email.setText ("matrix@example.com");
                panel()->send();
                inMode ("done");
                const auto outcome = status();
                hub->closeAccount();
                return outcome;
            });
    }

    TEST_F (FaultsInWorld, RefreshingTheAccountLibrary)
    {
        runRows (
            Flow::library, [&] (const Row&) { ensureSignedIn(); },
            [&] (const Row& row)
            {
                hub->refreshLibrary();
                auto outcome = toldAfterWaitingFor (row, 30s);
                const bool ended = row.outcome == SessionMessages::reconnect;
                EXPECT_EQ (model().session.get().has_value(), ! ended) << "the session";
                EXPECT_EQ (defaults.boolFor (SessionFlags::rememberAccount), ! ended) << "the remembered flag";
                return outcome;
            });
    }

    TEST_F (FaultsInWorld, LoadingTheShopDownloads)
    {
        std::set<std::string> before;
        runRows (
            Flow::shopDownloads,
            [&] (const Row&)
            {
                ensureSignedIn();
                before = siteGrants();
            },
            [&] (const Row& row)
            {
                hub->refreshLibrary();
                auto outcome = toldAfterWaitingFor (row, 30s);
                EXPECT_EQ (siteGrants(), before) << "the site's grants stay";
                EXPECT_FALSE (hasShopGrant());
                return outcome;
            });
    }

    TEST_F (FaultsInWorld, RefreshingTheCatalogue)
    {
        std::vector<std::string> products;
        std::optional<std::string> stored;
        runRows (
            Flow::catalogue,
            [&] (const Row&)
            {
                ASSERT_TRUE (pumpUntil ([&] { return ! model().fetchingCatalogue(); }, 20s));
                products = productIds();
                stored = defaults.dataFor (LibraryState::storedCatalogueKey);
                ASSERT_TRUE (stored.has_value()) << "the launch's refresh stored the site's catalogue";
                world.call ("DELETE", "/requests");
            },
            [&] (const Row& row)
            {
                model().refreshCatalogue();
                EXPECT_TRUE (pumpUntil ([&] { return ! model().fetchingCatalogue(); }, 20s));
                // The site was asked (a certificate fault ends the connection at the handshake); it logs
                // a refused handshake once the program has hung up.
                EXPECT_TRUE (pumpUntil (
                    [&] { return ! world.requests (isCertificateFault (row.fault) ? "handshake" : "catalogue").empty(); }, 10s));
                EXPECT_EQ (productIds(), products) << "the products stay";
                EXPECT_EQ (defaults.dataFor (LibraryState::storedCatalogueKey), stored) << "the stored copy stays";
                return told();
            });
    }

    TEST_F (FaultsInWorld, CheckingForAHubUpdate)
    {
        std::optional<HubRelease> known;
        runRows (
            Flow::releaseCheck,
            [&] (const Row&)
            {
                ASSERT_TRUE (pumpUntil ([&] { return model().hubRelease.get().has_value(); }, 20s));
                known = model().hubRelease.get();
            },
            [&] (const Row& row)
            {
                hub->checkHubRelease (true);
                auto outcome = toldAfterWaitingFor (row);
                EXPECT_EQ (model().hubRelease.get(), known) << "the known release stays";
                return outcome;
            });
    }

    TEST_F (FaultsInWorld, DownloadingFromARow)
    {
        runRows (
            Flow::transfer,
            [&] (const Row&)
            {
                ensureSignedIn();
                wholeFile ("kelphall");
                world.call ("DELETE", "/requests");
            },
            [&] (const Row& row)
            {
                auto outcome = download (row, false);
                expectOnlyWholeFiles (row);
                EXPECT_TRUE (world.requests ("outside").empty()) << "a host outside the trusted ones was asked";
                EXPECT_FALSE (model().downloadStatus->contains (row.product)) << "the row's status is cleared";
                return outcome;
            });
    }

    TEST_F (FaultsInWorld, InstallingFromARow)
    {
        runRows (
            Flow::installation,
            [&] (const Row&)
            {
                ensureSignedIn();
                wholeFile ("kelphall");
            },
            [&] (const Row& row)
            {
                const auto openedBefore = test::WorldControl::opened().size();
                auto outcome = download (row, true);
                // The opener, which runs apart, is done with the package before it is removed.
                if (outcome == InstallerMessages::handedOff)
                    test::WorldControl::openedOnceLogged (openedBefore + 1);
                expectOnlyWholeFiles (row);
                return outcome;
            });
    }

    TEST_F (FaultsInWorld, UpdatingTheHub)
    {
        std::optional<HubRelease> known;
        runRows (
            Flow::hubUpdate,
            [&] (const Row&)
            {
                ASSERT_TRUE (pumpUntil ([&] { return model().hubRelease.get().has_value(); }, 20s));
                known = model().hubRelease.get();
            },
            [&] (const Row& row)
            {
                hub->updateHub();
                auto outcome = afterDownload ("Tindle Sounds Hub.pkg", true);
                expectOnlyWholeFiles (row);
                EXPECT_EQ (model().hubRelease.get(), known) << "the known release stays";
                return outcome;
            });
    }

    TEST_F (FaultsInWorld, EveryKindOfFaultHasARowAndEveryFlowIsDriven)
    {
        std::set<std::string> kinds, covered;
        for (const auto& kind : world.call ("GET", "/fault-kinds"))
            kinds.insert (kind.get<std::string>());
        ASSERT_FALSE (kinds.empty()) << "the world lists its faults";
        std::set<Flow> flows;
        for (const auto& row : matrix())
        {
            covered.insert (row.fault.value ("kind", ""));
            flows.insert (row.flow);
        }
        EXPECT_EQ (covered, kinds) << "a kind of fault without a row, or a row for a kind the world does not know";
        EXPECT_EQ (flows.size(), 9u);
    }
} // namespace
} // namespace tsh
