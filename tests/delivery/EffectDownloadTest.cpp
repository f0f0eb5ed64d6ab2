/*
 * Follows an EffectDownload from list text to installed bundle. JSON goes through check, which
 * gives the entries or one reason; an entry then recognises its shop link with matches, takes its
 * package out of a zip with unpack and names a bundle's release with installedVersion. The unpack
 * tests share UnpackFixture, which changes TMPDIR for the whole process, so they must not overlap
 * within one process. Its archive method pins the digest that unpack compares, so it normally runs
 * first. Refused archives give a HubIssue with one fixed message, while read, folder and launch
 * errors stay std::system_error.
 */
#include "delivery/EffectDownload.h"
#include "BuildSettings.h"
#include "platform/files/BundleResources.h"
#include "platform/files/FileBytes.h"
#include "platform/files/FileDigest.h"
#include "platform/processes/ChildProcess.h"
#include "records/HubIssue.h"
#include "support/BundleFixture.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace tsh
{
namespace
{
    using namespace test;
    using json = nlohmann::json;

    // Used to turn a correct digest into one that differs only in case. The lambda takes unsigned
    // char because std::toupper is undefined for negative values, which a plain char can hold.
    std::string upper (std::string text)
    {
        std::transform (text.begin(), text.end(), text.begin(),
                        [] (unsigned char c) { return static_cast<char> (std::toupper (c)); });
        return text;
    }

    // Holds the eight required keys and none of the three optional bundle keys. Each call gives a
    // fresh value, so a test can erase or replace a key without touching another entry. The
    // digests have the right form but belong to no file here; UnpackFixture computes real ones.
    json entryJson()
    {
        return {{"product", "tindle-swellforge"},
                {"productID", "4821"},
                {"downloadID", "7c1e5a2b-3f4d-4e8a-9b61-0d2f8c4a6e13"},
                {"archive", "Swellforge-1.3.0.zip"},
                {"architecture", "universal"},
                {"version", "1.3.0"},
                {"archiveSHA256", std::string (64, 'a')},
                {"packageSHA256", std::string (64, 'b')}};
    }

    TEST (EffectList, DecodesEveryKey)
    {
        auto item = entryJson();
        item["bundleShortVersion"] = "1.3";
        item["bundleBuildVersion"] = "1300";
        item["bundleExecutableSHA256"] = std::string (64, 'c');
        item["somethingNew"] = 42; // unknown keys are ignored
        // The full entry goes first and the plain one second, so front() shows the optional keys
        // decoded, back() shows them absent as nullopt, and the order of the array is seen to be
        // kept.
        auto verdict = EffectDownload::check (json::array ({item, entryJson()}).dump());

        ASSERT_TRUE (verdict.ok()) << verdict.failure().reason;
        ASSERT_EQ (verdict.value().size(), 2u);
        const auto& first = verdict.value().front();
        EXPECT_EQ (first.product, "tindle-swellforge");
        EXPECT_EQ (first.productID, "4821");
        EXPECT_EQ (first.downloadID, "7c1e5a2b-3f4d-4e8a-9b61-0d2f8c4a6e13");
        EXPECT_EQ (first.archive, "Swellforge-1.3.0.zip");
        EXPECT_EQ (first.architecture, "universal");
        EXPECT_EQ (first.version, "1.3.0");
        EXPECT_EQ (first.archiveSHA256, std::string (64, 'a'));
        EXPECT_EQ (first.packageSHA256, std::string (64, 'b'));
        EXPECT_EQ (first.bundleShortVersion, "1.3");
        EXPECT_EQ (first.bundleBuildVersion, "1300");
        EXPECT_EQ (first.bundleExecutableSHA256, std::string (64, 'c'));
        EXPECT_EQ (verdict.value().back().bundleShortVersion, std::nullopt);
        EXPECT_EQ (verdict.value().back().bundleExecutableSHA256, std::nullopt);
    }

    TEST (EffectList, AnyBadEntryEmptiesTheWholeList)
    {
        auto withNull = entryJson();
        withNull["bundleBuildVersion"] = nullptr; // an optional key may be null
        EXPECT_TRUE (EffectDownload::check (json::array ({withNull}).dump()).ok());
        EXPECT_TRUE (EffectDownload::check ("[]").ok());

        // Pairs a document with the exact reason expected. Entries are counted from 1 in these
        // texts, so the bad value after one good entry is entry 2.
        std::vector<std::pair<std::string, std::string>> cases{
            {"not json", "the document is not valid JSON"},
            {json (entryJson()).dump(), "the document is not a JSON array"},
            {json::array ({entryJson(), 7}).dump(), "entry 2 is not an object"},
        };
        // Each required key is tried twice: left out of the second entry, and set to a number in a
        // lone first entry. The reason quotes the product to help find the entry, except when
        // product itself is the bad key and there is no name to quote. Leaving out version gives:
        // entry 2 ("tindle-swellforge") lacks the key "version".
        for (const char* key :
             {"product", "productID", "downloadID", "archive", "architecture", "version", "archiveSHA256", "packageSHA256"})
        {
            auto missing = entryJson();
            missing.erase (key);
            const std::string named = std::string (key) == "product" ? "entry 2" : "entry 2 (\"tindle-swellforge\")";
            cases.push_back ({json::array ({entryJson(), missing}).dump(), named + " lacks the key \"" + key + "\""});
            auto wrong = entryJson();
            wrong[key] = 1;
            cases.push_back ({json::array ({wrong}).dump(),
                              std::string ("entry 1") + (std::string (key) == "product" ? "" : " (\"tindle-swellforge\")") +
                                  " has a non-string \"" + key + "\""});
        }
        // Optional keys may be absent or null, but any other value that is not a string still
        // fails the list. An empty array stands for such a value.
        for (const char* key : {"bundleShortVersion", "bundleBuildVersion", "bundleExecutableSHA256"})
        {
            auto wrong = entryJson();
            wrong[key] = json::array();
            cases.push_back ({json::array ({entryJson(), wrong}).dump(),
                              std::string ("entry 2 (\"tindle-swellforge\") has a non-string \"") + key + "\""});
        }

        for (const auto& [document, failure] : cases)
        {
            auto verdict = EffectDownload::check (document);
            EXPECT_FALSE (verdict.ok()) << document;
            EXPECT_EQ (verdict.failure().reason, failure) << document;
        }
    }

    TEST (EffectList, TheBuiltInListIsTheShippedResourceLoadedOnce)
    {
        // Read from the source tree rather than through catalogue(), so the two can be compared:
        // the file is decoded here with check, and the built-in list must equal the result.
        auto shipped = readFileBytes (std::filesystem::path (TSH_SOURCE_RESOURCES) / "effect-downloads.json");
        ASSERT_TRUE (shipped.has_value());
        auto expected = EffectDownload::check (*shipped);
        ASSERT_TRUE (expected.ok()) << expected.failure().reason;
        ASSERT_FALSE (expected.value().empty());

        // First use from two threads at once: one list, the same for both.
        const std::vector<EffectDownload>* seen[2]{};
        std::thread a ([&] { seen[0] = &EffectDownload::catalogue(); });
        std::thread b ([&] { seen[1] = &EffectDownload::catalogue(); });
        // Both threads must be joined before seen is read, since they write it without a lock.
        // Equal pointers then prove that one list object is shared, where equal contents would
        // not.
        a.join();
        b.join();
        EXPECT_EQ (seen[0], seen[1]);
        EXPECT_EQ (*seen[0], expected.value());

        for (const auto& entry : *seen[0])
        {
            // Digests are compared as lower-case text when unpacking, so a shipped entry with a
            // digest in another form could never verify.
            EXPECT_TRUE (EffectDownload::isDigestText (entry.archiveSHA256)) << entry.archive;
            EXPECT_TRUE (EffectDownload::isDigestText (entry.packageSHA256)) << entry.archive;
        }
    }

    // The form is exactly 64 lower-case hexadecimal digits. Lengths 63 and 65 test both sides of
    // the limit, and g is the first letter past the hexadecimal ones.
    TEST (EffectList, DigestText)
    {
        EXPECT_TRUE (EffectDownload::isDigestText (std::string (64, '0')));
        EXPECT_TRUE (EffectDownload::isDigestText ("74c2b95c821ee3f3f27d23189c8c2157f3515a3aba4d24b4ffe32ccf38bb8cbf"));
        EXPECT_FALSE (EffectDownload::isDigestText ("74C2B95C821EE3F3F27D23189C8C2157F3515A3ABA4D24B4FFE32CCF38BB8CBF"));
        EXPECT_FALSE (EffectDownload::isDigestText (std::string (63, 'a')));
        EXPECT_FALSE (EffectDownload::isDigestText (std::string (65, 'a')));
        EXPECT_FALSE (EffectDownload::isDigestText (std::string (63, 'a') + "g"));
    }

    TEST (EffectDownloadLink, MatchesOnlyItsShopLink)
    {
        // The entry is copied out, because the list that check returns is a temporary and is gone
        // at the end of this statement.
        auto entry = *EffectDownload::check (json::array ({entryJson()}).dump()).value().begin();
        const std::string site = "https://" + std::string (build::siteHost);
        const std::string key = "7c1e5a2b-3f4d-4e8a-9b61-0d2f8c4a6e13";

        // A match needs https, the shop host with or without www, no other port, an empty or root
        // path, and both parameters with their full values. Parameter order and extra parameters
        // don't matter, but names are case-sensitive. In the encoded case %34 is the digit 4, so
        // %34821 reads as 4821 and matches.
        const std::vector<std::pair<std::string, bool>> cases{
            {site + "/?download_file=4821&key=" + key, true},
            {site + "?download_file=4821&key=" + key, true},
            {site + "/?order=wc_order_1&key=" + key + "&download_file=4821&email=a%40b.example", true},
            {"https://www." + std::string (build::siteHost) + "/?download_file=4821&key=" + key, true},
            {site + "/?download_file=%34821&key=" + key, true}, // compared after percent-decoding
            {site + "/?download_file=4821&key=" + key + "x", false},
            {site + "/?download_file=4821&key=" + key.substr (0, 8), false},
            {site + "/?download_file=4821", false},
            {site + "/?download_file=4822&key=" + key, false},
            {site + "/?Download_File=4821&key=" + key, false},
            {site + "/?download_file=4821&KEY=" + key, false},
            {site + "/shop/?download_file=4821&key=" + key, false},
            {site + "/index.php?download_file=4821&key=" + key, false},
            {site + "/", false},
            {"http://" + std::string (build::siteHost) + "/?download_file=4821&key=" + key, false},
            {"https://evil.example/?download_file=4821&key=" + key, false},
            {site + ":8443/?download_file=4821&key=" + key, false},
        };
        for (const auto& [text, expected] : cases)
        {
            auto url = Url::parse (text);
            // Each text must parse, the refused ones too, so a false answer below comes from
            // matches and not from a failed parse.
            ASSERT_TRUE (url.has_value()) << text;
            EXPECT_EQ (entry.matches (*url), expected) << text;
        }
    }

    // ---------------------------------------------------------------------------------------------

    /** A private temporary folder for unpack (TMPDIR points at it), so leftovers can be seen. */
    struct UnpackFixture
    {
        // Members are built before the constructor body changes TMPDIR and destroyed after the
        // destructor body has put it back, so neither folder's lifetime overlaps with a
        // half-changed environment.
        TempFolder work;
        TempFolder temporary;
        std::string previousTmpdir;
        std::string package = "#!/bin/sh\n# a demo package\n" + std::string (100'000, 'p');
        EffectDownload entry;

        UnpackFixture()
        {
            // The value is copied into a string because setenv may invalidate the pointer that
            // getenv gave.
            if (const char* tmp = std::getenv ("TMPDIR"))
                previousTmpdir = tmp;
            setenv ("TMPDIR", temporary.path().c_str(), 1);

            entry.product = "tindle-swellforge";
            entry.archive = "Swellforge-1.3.0.zip";
            entry.version = "1.3.0";
            // The package digest is set once here for the genuine content, while archive sets the
            // archive digest anew for each zip. A test can thus break one of the two and leave the
            // other right.
            entry.packageSHA256 = sha256Hex (package.data(), package.size());
            work.write ("Swellforge-1.3.0.pkg", package);
        }

        ~UnpackFixture()
        {
            // An empty string means there was nothing to restore, so the variable is removed
            // instead of being left pointing at a folder that is about to go.
            if (previousTmpdir.empty())
                unsetenv ("TMPDIR");
            else
                setenv ("TMPDIR", previousTmpdir.c_str(), 1);
        }

        /** Writes an archive and pins its digest in the entry, as the shipped list does. */
        std::filesystem::path archive (const std::vector<ZipMember>& members, const std::string& name = "Swellforge-1.3.0.zip")
        {
            // Calls with the default name share one path, and each call replaces the pinned
            // digest. An earlier archive no longer matches the entry after the next call, so use
            // each one before making another.
            auto path = work / ("download/" + name);
            makeZip (path, members);
            entry.archiveSHA256 = *sha256OfFile (path).hex;
            return path;
        }

        // The content comes from the genuine package on disk whatever the member is called, so a
        // test can give the right bytes a wrong name or place.
        ZipMember packageMember (const std::string& name = "Swellforge-1.3.0.pkg") const
        {
            return {name, std::nullopt, work / "Swellforge-1.3.0.pkg", std::nullopt};
        }

        // Counts only the top level of the temporary folder, where each successful unpack leaves
        // one folder. The empty braces are the end iterator.
        size_t leftovers() const
        {
            return static_cast<size_t> (std::distance (std::filesystem::directory_iterator (temporary.path()), {}));
        }

        // Passes only if unpack throws a HubIssue with the fixed message; another kind of
        // exception escapes and fails the test. It also expects the temporary folder to be empty,
        // so a caller must first remove the folder of any earlier successful unpack.
        void expectMismatch (const std::filesystem::path& archivePath, const std::string& what)
        {
            try
            {
                entry.unpack (archivePath);
                ADD_FAILURE() << what << ": unpacked";
            }
            catch (const HubIssue& issue)
            {
                EXPECT_EQ (issue.message(), EffectDownload::mismatchMessage) << what;
            }
            EXPECT_EQ (leftovers(), 0u) << what;
        }
    };

    TEST (Unpack, AVerifiedArchiveGivesItsPackageInAFreshFolder)
    {
        UnpackFixture fixture;
        auto archive = fixture.archive ({fixture.packageMember(), {"Read Me.txt", "Open the package to install.", {}, {}}});

        auto package = fixture.entry.unpack (archive);

        EXPECT_EQ (package.filename(), "Swellforge-1.3.0.pkg");
        EXPECT_EQ (package.parent_path().parent_path(), fixture.temporary.path());
        // The folder name must be an upper-case version 4 UUID: the third group starts with the
        // version digit 4, and the fourth with the variant digit 8, 9, A or B.
        EXPECT_TRUE (std::regex_match (package.parent_path().filename().string(),
                                       std::regex ("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
            << package;
        EXPECT_EQ (fileText (package), fixture.package);
        // Only the package is taken out.
        EXPECT_EQ (std::distance (std::filesystem::directory_iterator (package.parent_path()), {}), 1);

        // A second unpack gets a folder of its own.
        auto again = fixture.entry.unpack (archive);
        EXPECT_NE (again.parent_path(), package.parent_path());
        // Successful unpacks clean nothing up: both folders remain, and removing them is left to
        // the caller.
        EXPECT_EQ (fixture.leftovers(), 2u);
    }

    TEST (Unpack, EveryMismatchIsTheOneMessageAndLeavesNothing)
    {
        UnpackFixture fixture;
        auto good = fixture.archive ({fixture.packageMember()});
        // Kept because the next lines overwrite the field, and the capitals case needs the right
        // digest back.
        const auto pinned = fixture.entry.archiveSHA256;

        fixture.entry.archiveSHA256 = std::string (64, '0');
        fixture.expectMismatch (good, "archive digest differs");

        // Digests are compared as lower-case text: the right digest in capitals never verifies.
        fixture.entry.archiveSHA256 = upper (pinned);
        fixture.expectMismatch (good, "archive digest in capitals");

        // From here on the archive digest is right again, since archive pins it for each new zip.
        // A refusal must therefore come from what is inside.
        auto readMe = fixture.archive ({{"Read Me.txt", "no package here", {}, {}}});
        fixture.expectMismatch (readMe, "missing member");

        auto nested = fixture.archive ({fixture.packageMember ("Swellforge/Swellforge-1.3.0.pkg")});
        fixture.expectMismatch (nested, "member not at the root");

        // One extra byte changes the package digest, while the archive digest is pinned to the
        // altered zip. Only the comparison with packageSHA256 can catch this one.
        fixture.work.write ("altered.pkg", fixture.package + "x");
        auto tampered = fixture.archive ({{"Swellforge-1.3.0.pkg", {}, fixture.work / "altered.pkg", {}}});
        fixture.expectMismatch (tampered, "tampered member");

        // Not a zip at all, though its digest is pinned: unzip fails.
        auto notZip = fixture.work.write ("download/Swellforge-1.3.0.zip", "PK\x03\x04 but nothing else");
        // This file did not go through archive, so its digest is pinned by hand; otherwise the
        // digest check would refuse it before unzip had a part in it.
        fixture.entry.archiveSHA256 = *sha256OfFile (notZip).hex;
        fixture.expectMismatch (notZip, "unzip fails");
    }

    TEST (Unpack, ReadErrorsAreThrownAsTheyAre)
    {
        UnpackFixture fixture;
        try
        {
            fixture.entry.unpack (fixture.work / "never-downloaded.zip");
            ADD_FAILURE() << "unpacked a missing archive";
        }
        catch (const HubIssue&)
        {
            // Keeps the two outcomes apart: a file that could not be read must not be reported as
            // one that was read and found different.
            ADD_FAILURE() << "a read error became the mismatch message";
        }
        catch (const std::system_error& error)
        {
            // Equality of error codes compares the category as well as the number, so the error
            // has to be in the generic category. The text must also name the file concerned.
            EXPECT_EQ (error.code(), std::make_error_code (std::errc::no_such_file_or_directory));
            EXPECT_NE (std::string (error.what()).find ("never-downloaded.zip"), std::string::npos) << error.what();
        }
        EXPECT_EQ (fixture.leftovers(), 0u);
    }

    TEST (Unpack, AFolderThatCannotBeMadeIsAnError)
    {
        UnpackFixture fixture;
        auto good = fixture.archive ({fixture.packageMember()});
        // Set only after the archive is made, so nothing but the new folder is affected. The
        // fixture's destructor still restores the value it saved at the start.
        setenv ("TMPDIR", (fixture.work / "no-such-folder").c_str(), 1);
        EXPECT_THROW (fixture.entry.unpack (good), std::system_error);
        EXPECT_FALSE (std::filesystem::exists (fixture.work / "no-such-folder")); // no intermediate folders
    }

    TEST (Unpack, NoMemberIsEverWrittenOutsideItsFolder)
    {
        UnpackFixture fixture;
        auto outside = fixture.work / "outside";
        std::filesystem::create_directories (outside);
        // The target is never created, so anything written through a link to it would show up as a
        // new file in the outside folder, which is counted after each case.
        const auto outsideTarget = (outside / "target").string();
        // Drops the leading slash, which the absolute member case puts back in front.
        const auto absoluteName = (outside / "Swellforge-1.3.0.pkg").string().substr (1);

        struct Case
        {
            std::string what;
            std::vector<ZipMember> members;
            // True where the genuine package is also in the archive: the stray member is then
            // passed over and unpack succeeds. Where it is false, nothing usable is left and the
            // archive is refused.
            bool verifies;
        };
        const std::vector<Case> cases{
            {"dot-dot member", {{"../../outside/Swellforge-1.3.0.pkg", "evil", {}, {}}}, false},
            {"absolute member", {{"/" + absoluteName, "evil", {}, {}}}, false},
            {"dot-dot beside the real package",
             {{"../outside/Swellforge-1.3.0.pkg", "evil", {}, {}}, fixture.packageMember()},
             true},
            {"link to a file outside", {{"Swellforge-1.3.0.pkg", {}, {}, outsideTarget}}, false},
            {"link, then a file through it",
             {{"Swellforge-1.3.0.pkg", {}, {}, outsideTarget}, {"Swellforge-1.3.0.pkg", "evil", {}, {}}},
             false},
        };

        for (const auto& c : cases)
        {
            auto archive = fixture.archive (c.members);
            if (c.verifies)
            {
                auto package = fixture.entry.unpack (archive);
                EXPECT_EQ (fileText (package), fixture.package) << c.what;
                // Clears the successful result, because the next refused case expects to find no
                // folders at all.
                std::filesystem::remove_all (package.parent_path());
            }
            else
            {
                fixture.expectMismatch (archive, c.what);
            }
            EXPECT_EQ (std::distance (std::filesystem::directory_iterator (outside), {}), 0) << c.what;
            EXPECT_FALSE (std::filesystem::exists (fixture.work / "download" / "Swellforge-1.3.0.pkg")) << c.what;
        }

        // unzip's own guard: even a name that pulls a traversal member out by wildcard lands inside.
        fixture.entry.archive = "*.zip";
        // The package name is derived from entry.archive and not from the zip's own file name, so
        // an entry named *.zip asks for *.pkg although the file is wild.zip. The member would
        // match that pattern.
        auto wildcard = fixture.archive ({{"../../outside/evil.pkg", "evil", {}, {}}}, "wild.zip");
        fixture.expectMismatch (wildcard, "wildcard name");
        EXPECT_EQ (std::distance (std::filesystem::directory_iterator (outside), {}), 0);

        // A package name with a folder part is refused before anything is extracted.
        fixture.entry.archive = "../Swellforge-1.3.0.zip";
        // Both digests and the member are genuine here, so the folder part in the entry's name is
        // the one thing left to refuse.
        auto good = fixture.archive ({fixture.packageMember()});
        fixture.expectMismatch (good, "package name with a folder");
    }

    TEST (Unpack, AMemberThatInflatesBeyondItsDeclaredSizeIsNeverWrittenOut)
    {
        // The verified list pins the bomb's whole content, so only the declared size can stop it.
        UnpackFixture fixture;
        // 32 << 20 is 33,554,432 bytes, all zeros, which deflate packs into a small archive; the
        // check below holds it under 1,048,576 bytes.
        const size_t inflated = 32 << 20;
        const std::string zeros (inflated, '\0');
        fixture.entry.packageSHA256 = sha256Hex (zeros.data(), zeros.size());

        // The last two values are the real inflated size and the size the zip declares, 1000
        // bytes. The package digest is that of the full content, so extracting everything and then
        // comparing digests would let it through.
        ZipMember bomb{"Swellforge-1.3.0.pkg", {}, {}, {}, inflated, 1000};
        auto archive = fixture.archive ({bomb});
        EXPECT_LT (std::filesystem::file_size (archive), 1u << 20);
        fixture.expectMismatch (archive, "zip bomb");
        // Calls the extraction step by itself, to show that it throws for the wrong size without
        // relying on unpack around it.
        EXPECT_THROW (fixture.entry.extractPackage (archive), HubIssue);
        EXPECT_EQ (fixture.leftovers(), 0u);

        // The same member, honest about its size, is written out whole.
        bomb.declaredSize.reset();
        // Pinned again because the zip has changed. With the declared size reset, the same
        // 33,554,432 bytes come out whole, so size alone is no reason to refuse.
        auto honest = fixture.archive ({bomb});
        auto package = fixture.entry.unpack (honest);
        EXPECT_EQ (std::filesystem::file_size (package), inflated);
    }

    TEST (Unpack, OddMembersNeverBecomeFileNamesNorPipes)
    {
        UnpackFixture fixture;
        const auto fifo = fixture.work / "pipe";
        // Opening a pipe for reading normally waits for a writer, and none exists here, so
        // following the link below could hang the test instead of failing it.
        makeFifo (fifo);
        // Each name contains the package name or comes close to it but has a newline, escape,
        // delete or other control character in it, so none is an exact match.
        const std::vector<ZipMember> controlNames{
            {"Swellforge-1.3.0.pkg\n", "evil", {}, {}},
            {"\x1b[31mSwellforge-1.3.0.pkg", "evil", {}, {}},
            {"Swellforge\x01-1.3.0.pkg\x7f", "evil", {}, {}},
            {"Swellforge-1.3.0.pkg\r\n../x", "evil", {}, {}},
        };

        struct Case
        {
            std::string what;
            std::vector<ZipMember> members;
            bool verifies;
        };
        std::vector<Case> cases{
            {"only names with control characters", controlNames, false},
            {"a link to a pipe", {{"Swellforge-1.3.0.pkg", {}, {}, fifo.string()}}, false},
        };
        auto beside = controlNames;
        beside.push_back (fixture.packageMember());
        cases.push_back ({"names with control characters beside the package", beside, true});
        auto marked = fixture.packageMember();
        // The member keeps its genuine content and is only marked as a pipe in the archive. It
        // must still verify and come out as an ordinary file.
        marked.fifo = true;
        cases.push_back ({"the package marked a named pipe", {marked}, true});

        for (const auto& c : cases)
        {
            auto archive = fixture.archive (c.members);
            if (! c.verifies)
            {
                fixture.expectMismatch (archive, c.what);
                continue;
            }
            // Only the package comes out, as a plain file: nothing else reaches the folder the user is shown.
            auto package = fixture.entry.unpack (archive);
            // Lists the whole folder rather than looking for one name, so a stray member beside
            // the package would fail the comparison.
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator (package.parent_path()))
                names.push_back (entry.path().filename().string());
            EXPECT_EQ (names, std::vector<std::string>{"Swellforge-1.3.0.pkg"}) << c.what;
            struct stat status
            {
            };
            // lstat looks at the entry itself, where stat would follow a link and could report the
            // regular file behind it.
            ASSERT_EQ (::lstat (package.c_str(), &status), 0) << c.what;
            EXPECT_TRUE (S_ISREG (status.st_mode)) << c.what;
            EXPECT_EQ (fileText (package), fixture.package) << c.what;
            std::filesystem::remove_all (package.parent_path());
        }

        // A package name with a control character is refused before anything is extracted, even
        // from an archive that holds a member of exactly that name.
        fixture.entry.archive = "Swell\nforge-1.3.0.zip";
        // The entry's name gives a package name with the same newline, and the member is called
        // exactly that. The zip itself gets a plain file name, so only the derived name is at
        // issue.
        auto named = fixture.archive ({fixture.packageMember ("Swell\nforge-1.3.0.pkg")}, "named.zip");
        fixture.expectMismatch (named, "package name with a newline");
    }

    TEST (Unpack, AToolThatCannotBeLaunchedIsAnError)
    {
        // The process layer reports a missing program as a launch error…
        auto result = runProcess ({"/nonexistent/unzip", {"-qq"}});
        EXPECT_FALSE (result.launched());
        EXPECT_EQ (result.launchError, std::make_error_code (std::errc::no_such_file_or_directory));

        // …and unpack throws that error unchanged, not the mismatch message, and removes its folder.
        UnpackFixture fixture;
        // The archive is genuine and its digest pinned, so unpack gets as far as starting the
        // program, and the launch is what fails.
        auto good = fixture.archive ({fixture.packageMember()});
        try
        {
            // The second argument replaces the unzip program to run. Its path must appear in the
            // error text, so a user can tell which tool is missing.
            fixture.entry.unpack (good, "/nonexistent/unzip");
            ADD_FAILURE() << "unpacked without unzip";
        }
        catch (const HubIssue&)
        {
            ADD_FAILURE() << "a launch error became the mismatch message";
        }
        catch (const std::system_error& error)
        {
            EXPECT_EQ (error.code(), std::make_error_code (std::errc::no_such_file_or_directory));
            EXPECT_NE (std::string (error.what()).find ("/nonexistent/unzip"), std::string::npos) << error.what();
        }
        EXPECT_EQ (fixture.leftovers(), 0u);
    }

    // ---------------------------------------------------------------------------------------------

    TEST (InstalledVersion, TheReleaseVersionOnlyForTheVerifiedBundle)
    {
        TempFolder folder;
        // The literal is split after \x7f because a hexadecimal escape takes in every hexadecimal
        // digit that follows, and the E of ELF is one.
        const std::string binary = "\x7f"
                                   "ELF demo executable";
        const auto binaryDigest = sha256Hex (binary.data(), binary.size());

        // Varies only the three optional bundle fields. The release version stays 1.3.0, which
        // differs from the bundle's own 1.3, so the answer shows which of the two was chosen.
        auto makeEntry =
            [&] (std::optional<std::string> shortVersion, std::optional<std::string> build, std::optional<std::string> digest)
        {
            EffectDownload e;
            e.product = "tindle-swellforge";
            e.version = "1.3.0";
            e.bundleShortVersion = std::move (shortVersion);
            e.bundleBuildVersion = std::move (build);
            e.bundleExecutableSHA256 = std::move (digest);
            return e;
        };
        const std::map<std::string, std::string> plist{
            {"CFBundleExecutable", "Swellforge"}, {"CFBundleShortVersionString", "1.3"}, {"CFBundleVersion", "1300"}};
        // The first two bundles differ in their executable, and also cover a binary and an XML
        // property list. The others each lack one link in the chain from property list to
        // executable: the file itself, its name in the list, or the list as a whole.
        auto verified = makeBundle (folder / "verified/Swellforge.vst3", {plist, PlistFormat::binary, binary});
        auto altered = makeBundle (folder / "altered/Swellforge.vst3", {plist, PlistFormat::xml, binary + " patched"});
        auto noExecutable = makeBundle (folder / "no-executable/Swellforge.vst3", {plist});
        auto unnamed =
            makeBundle (folder / "unnamed/Swellforge.vst3", {{{"CFBundleShortVersionString", "1.3"}}, PlistFormat::xml, binary});
        auto noInfo = folder / "no-info/Swellforge.vst3";
        std::filesystem::create_directories (noInfo / "Contents/MacOS");

        // shortVersion and build are what the caller reports about the bundle, and the property
        // list on disk serves to find the executable. The answer is either the entry's version or
        // shortVersion returned as it came.
        struct Case
        {
            EffectDownload entry;
            std::string shortVersion;
            std::optional<std::string> build;
            std::filesystem::path bundle;
            std::string answer;
        };
        // The release version needs the short version and build to be present in the entry and
        // equal to the reported ones, and a pinned executable digest to match. The third row pins
        // no digest, so the altered bundle still counts as 1.3.0. The last row has the right
        // digest in capitals and falls back to 1.3, because digests are compared as text.
        const std::vector<Case> cases{
            {makeEntry ("1.3", "1300", binaryDigest), "1.3", "1300", verified, "1.3.0"},
            {makeEntry ("1.3", "1300", binaryDigest), "1.3", "1300", altered, "1.3"},
            {makeEntry ("1.3", "1300", std::nullopt), "1.3", "1300", altered, "1.3.0"},
            {makeEntry ("1.3", "1300", binaryDigest), "1.3", std::nullopt, verified, "1.3"},
            {makeEntry ("1.3", std::nullopt, binaryDigest), "1.3", "1300", verified, "1.3"},
            {makeEntry ("1.3", "1301", binaryDigest), "1.3", "1300", verified, "1.3"},
            {makeEntry ("1.3.1", "1300", binaryDigest), "1.3", "1300", verified, "1.3"},
            {makeEntry (std::nullopt, "1300", binaryDigest), "1.3", "1300", verified, "1.3"},
            {makeEntry ("1.3", "1300", binaryDigest), "1.3", "1300", noExecutable, "1.3"},
            {makeEntry ("1.3", "1300", binaryDigest), "1.3", "1300", unnamed, "1.3"},
            {makeEntry ("1.3", "1300", binaryDigest), "1.3", "1300", noInfo, "1.3"},
            {makeEntry ("1.3", "1300", binaryDigest), "1.3", "1300", folder / "missing.vst3", "1.3"},
            {makeEntry ("1.3", "1300", upper (binaryDigest)), "1.3", "1300", verified, "1.3"},
        };
        for (size_t i = 0; i < cases.size(); ++i)
        {
            const auto& c = cases[i];
            // A bundle that is missing or incomplete must give the short version too, not an
            // exception. Cases are numbered from 1 to match the order of the rows above.
            EXPECT_EQ (c.entry.installedVersion (c.shortVersion, c.build, c.bundle), c.answer) << "case " << i + 1;
        }
    }
} // namespace
} // namespace tsh
