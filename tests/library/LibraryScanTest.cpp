#include "support/LibraryFixture.h"

#include "platform/files/FileDigest.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace tsh
{
namespace
{
    using namespace test;
    using Paths = std::vector<std::filesystem::path>;
    using Versions = std::map<std::string, std::string>;

    const std::string swellforgeBinary = "#!/bin/sh\necho 'Swellforge 1.3.0'\n";
    const std::string driftforgeBinary = "#!/bin/sh\necho 'Driftforge 2.0.1'\n";

    nlohmann::json scanCatalogue()
    {
        return nlohmann::json::array ({
            catalogueProduct ("kelphall", "Kelp Hall", "audio.tindle.kelphall", "", "Instrument"),
            catalogueProduct ("kelpbhall", "Kelp B Hall", "audio.tindle.stemden", "Stem Den", "Instrument"),
            catalogueProduct ("fernloft", "Fern Loft", "audio.tonecarving.rack", "Tonecarving Rack", "Instrument"),
            catalogueProduct ("moss-upright", "Moss Upright", "audio.tindle.mossupright", "", "Instrument"),
            catalogueProduct ("glasswing-strings", "Glasswing Strings", "audio.tindle.glasswing", "Glasswing", "Instrument"),
            catalogueProduct ("burrow-bass", "Burrow Bass", "audio.tindle.burrowbass", "", "Instrument"),
            catalogueProduct ("tidepool-keys", "Tidepool Keys", "audio.tindle.tidepoolkeys", "", "Instrument"),
            catalogueProduct ("9-lives-drums", "9 Lives Drums", "", "Nine Lives", "Instrument"),
            catalogueProduct ("tindle-swellforge", "Swellforge", "audio.tindle.swellforge"),
            catalogueProduct ("tindle-driftforge", "Driftforge", "audio.tindle.driftforge"),
            catalogueProduct ("lanternverb", "Lanternverb", "audio.tindle.lanternverb"),
            catalogueProduct ("ember-delay", "Ember Delay", "audio.tindle.emberdelay"),
            catalogueProduct ("kiko-tuner", "Kiko Tuner", "audio.tindle.kikotuner", "", "Application"),
            catalogueProduct ("track-nest", "TrackNest", "audio.tindle.tracknest", "", "Application"),
        });
    }

    EffectDownload effect (const std::string& product, const std::string& version, const std::string& shortVersion,
                           const std::string& build, std::optional<std::string> executableDigest)
    {
        EffectDownload e;
        e.product = product;
        e.version = version;
        e.bundleShortVersion = shortVersion;
        e.bundleBuildVersion = build;
        e.bundleExecutableSHA256 = std::move (executableDigest);
        return e;
    }

    /** The verified releases of the two effects in the catalogue. */
    std::vector<EffectDownload> scanEffects()
    {
        return {
            effect ("tindle-swellforge", "1.3.0", "1.3", "1300", sha256Hex (swellforgeBinary.data(), swellforgeBinary.size())),
            effect ("tindle-driftforge", "2.0.1", "2.0", "200", sha256Hex (driftforgeBinary.data(), driftforgeBinary.size()))};
    }

    std::map<std::string, std::string> info (const std::string& identifier, const std::string& version)
    {
        std::map<std::string, std::string> entries{{"CFBundleShortVersionString", version}};
        if (! identifier.empty())
            entries["CFBundleIdentifier"] = identifier;
        return entries;
    }

    /**
        Every folder and "Tindle" subfolder of both roots holds something; the tree covers XML and
        binary lists, links to a bundle and to a folder, matches by identifier, name and alias,
        versions that do not parse around ones that do, and bundles that must be passed over.
    */
    struct ScanTree : LibraryFixture
    {
        std::filesystem::path outside = folder / "outside";

        ScanTree()
            : LibraryFixture (scanCatalogue())
        {
            effects = scanEffects();

            // System root.
            makeBundle (system / applications / "TrackNest.app", {info ("audio.tindle.tracknest", "5.2.0")});
            makeBundle (system / applications / "Tidepool Keys.app", {{{"CFBundleIdentifier", "audio.tindle.tidepoolkeys"}}});
            makeBundle (system / applications / "Tindle" / "Lanternverb.app", {info ("audio.tindle.lanternverb", "1.0 beta")});
            makeBundle (system / vst3 / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.1.0"), PlistFormat::binary});
            makeBundle (system / vst3 / "Burrow Bass.VST3", {info ("audio.tindle.burrowbass", "1.0")});
            makeBundle (system / vst3 / "Burrow Bass.vst", {info ("audio.tindle.burrowbass", "1.0")});
            auto swellforge = info ("audio.tindle.swellforge", "1.3");
            swellforge["CFBundleVersion"] = "1300";
            swellforge["CFBundleExecutable"] = "Swellforge";
            makeBundle (system / vst3 / "Swellforge.vst3", {swellforge, PlistFormat::binary, swellforgeBinary});
            makeBundle (system / vst3 / "Tindle" / "Lanternverb.vst3", {info ("audio.tindle.lanternverb", "1.1.0")});
            auto driftforge = info ("audio.tindle.driftforge", "2.0");
            driftforge["CFBundleVersion"] = "200";
            driftforge["CFBundleExecutable"] = "Driftforge";
            makeBundle (system / vst3 / "Tindle" / "Driftforge.vst3",
                        {driftforge, PlistFormat::xml, "#!/bin/sh\necho altered\n"});
            makeBundle (system / vst3 / "Tindle" / "Extras" / "Tidepool Keys.vst3", {info ("audio.tindle.tidepoolkeys", "1.0")});
            makeBundle (system / components / "Stem Den.component", {info ("audio.tindle.stemden", "1.2"), PlistFormat::binary});
            makeBundle (system / components / "Tindle" / "Tonecarving Rack.component", {info ("audio.example.other", "1.4")});

            // Home root.
            makeBundle (home / applications / ".tuner.app", {info ("audio.tindle.kikotuner", "1.0")});
            folder.write ("home/Applications/Burrow Bass.app/Contents/Info.plist", "<plist><dict><key>CFBundle");
            makeBundle (home / applications / "Tindle" / "9 LIVES DRUMS.app", {info ("audio.example.drums", "3.0")});
            makeBundle (home / vst3 / "Lanternverb.vst3", {info ("audio.tindle.lanternverb", "0.9 rc")});
            makeBundle (outside / "Moss Upright.vst3", {info ("audio.tindle.mossupright", "1.0.0")});
            std::filesystem::create_directory_symlink (outside / "Moss Upright.vst3", home / vst3 / "Moss Upright.vst3");
            makeBundle (home / vst3 / "Tindle" / "Glasswing Strings.vst3",
                        {info ("audio.tindle.glasswing", "1.1"), PlistFormat::binary});
            folder.write ("home/Library/Audio/Plug-Ins/VST3/Tindle/Burrow Bass.vst3/Contents/Info.plist",
                          "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>1.0</string></array></plist>");
            folder.write ("home/Library/Audio/Plug-Ins/VST3/Tindle/Tidepool Keys.vst3/Contents/Info.plist",
                          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
            makeBundle (home / components / "Kelp Hall.component", {info ("audio.tindle.kelphall", "2.0.5")});
            makeBundle (home / components / "Lanternverb.component", {info ("audio.tindle.lanternverb", "1.0.0")});
            makeBundle (outside / "linked" / "Ember Delay.component", {info ("audio.tindle.emberdelay", "0.5")});
            std::filesystem::create_directory_symlink (outside / "linked", home / components / "Tindle");
        }
    };

    TEST (Scan, FindsEveryProductInTheFixtureTree)
    {
        ScanTree tree;
        auto state = tree.makeState();
        state->scan();

        const Versions expected{
            {"track-nest", "5.2.0"},        // identifier, system Applications
            {"lanternverb", "1.0.0"},       // "1.0 beta" replaced by 1.1.0, "0.9 rc" ignored, then the older 1.0.0
            {"kelphall", "2.0.5"},          // the lowest of 2.1.0 (system VST3) and 2.0.5 (home audio unit)
            {"tindle-swellforge", "1.3.0"}, // the executable is the verified release's
            {"tindle-driftforge", "2.0"},   // build and short versions match, the executable does not
            {"kelpbhall", "1.2"},           // alias "Stem Den" and identifier
            {"fernloft", "1.4"},            // alias only: the identifier differs
            {"kiko-tuner", "1.0"},          // a hidden entry is looked at
            {"9-lives-drums", "3.0"},       // the name in capitals
            {"moss-upright", "1.0.0"},      // through a link to a bundle
            {"glasswing-strings", "1.1"},
            {"ember-delay", "0.5"}, // in a linked folder
        };
        EXPECT_EQ (state->installed.get(), expected);

        const std::map<std::string, Paths> targets{
            {"track-nest", {tree.system / applications / "TrackNest.app"}},
            {"lanternverb",
             {tree.system / applications / "Tindle" / "Lanternverb.app", tree.system / vst3 / "Tindle" / "Lanternverb.vst3",
              tree.home / vst3 / "Lanternverb.vst3", tree.home / components / "Lanternverb.component"}},
            {"kelphall", {tree.system / vst3 / "Kelp Hall.vst3", tree.home / components / "Kelp Hall.component"}},
            {"tindle-driftforge", {tree.system / vst3 / "Tindle" / "Driftforge.vst3"}},
            {"kelpbhall", {tree.system / components / "Stem Den.component"}},
            {"kiko-tuner", {tree.home / applications / ".tuner.app"}},
            {"glasswing-strings", {tree.home / vst3 / "Tindle" / "Glasswing Strings.vst3"}},
        };
        // Not targets: Swellforge's trusted identifier is a fixed one it does not carry; Fern Loft's
        // identifier differs; 9 Lives Drums has no identifier to trust; Moss Upright and Ember Delay
        // are reached through links.
        EXPECT_EQ (state->removalTargets(), targets);
    }

    TEST (Scan, PublishesInstalledOnceAndForgetsRemovedCopies)
    {
        ScanTree tree;
        auto state = tree.makeState();
        int published = 0;
        auto observation = state->installed.observe ([&] (const auto&) { ++published; });

        state->scan();
        EXPECT_EQ (published, 1);

        std::filesystem::remove_all (tree.system / vst3 / "Kelp Hall.vst3");
        std::filesystem::remove_all (tree.home / components / "Kelp Hall.component");
        std::filesystem::remove (tree.home / vst3 / "Moss Upright.vst3");
        state->scan();

        EXPECT_EQ (published, 2);
        EXPECT_FALSE (state->installed->contains ("kelphall"));
        EXPECT_FALSE (state->installed->contains ("moss-upright"));
        EXPECT_FALSE (state->removalTargets().contains ("kelphall"));
        EXPECT_EQ (state->installed->size(), 10u);
    }

    TEST (Scan, MergeKeepsTheLowestParseableVersion)
    {
        // Versions in discovery order (system VST3, system audio units, home VST3) and the result.
        const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
            {{"2.1.0", "2.0.5"}, "2.0.5"},
            {{"2.0.5", "2.1.0"}, "2.0.5"},
            {{"2.1 beta", "2.0"}, "2.0"},
            {{"2.0", "2.1 beta"}, "2.0"},
            {{"x", "y"}, "y"},
            {{"1.2", "1.2.0"}, "1.2"},
            {{"3", "2.9", "10"}, "2.9"},
        };
        for (const auto& [versions, result] : cases)
        {
            LibraryFixture fixture (
                nlohmann::json::array ({catalogueProduct ("lanternverb", "Lanternverb", "audio.tindle.lanternverb")}));
            const std::filesystem::path places[] = {fixture.system / vst3, fixture.system / components, fixture.home / vst3};
            for (size_t i = 0; i < versions.size(); ++i)
                makeBundle (places[i] / "Lanternverb.bundle.vst3", {info ("audio.tindle.lanternverb", versions[i])});

            auto state = fixture.makeState();
            state->scan();
            EXPECT_EQ (state->installed->at ("lanternverb"), result) << versions.front();
        }
    }

    TEST (Scan, TheFirstMatchingProductOwnsTheBundle)
    {
        // "Echo Room" is the first product by name; the second would match by identifier.
        LibraryFixture fixture (nlohmann::json::array ({catalogueProduct ("echo-room", "Echo Room", "audio.tindle.echoroom"),
                                                        catalogueProduct ("room-two", "Room Two", "audio.tindle.roomtwo")}));
        makeBundle (fixture.home / vst3 / "echo room.vst3", {info ("audio.tindle.roomtwo", "1.0")});
        makeBundle (fixture.home / vst3 / "Room Two.vst3", {info ("audio.tindle.echoroom", "2.0")});

        auto state = fixture.makeState();
        state->scan();
        // The second bundle carries echo-room's identifier: identifier first, for each product in order.
        EXPECT_EQ (state->installed.get(), (Versions{{"echo-room", "1.0"}}));
        EXPECT_EQ (state->removalTargets().at ("echo-room"), (Paths{fixture.home / vst3 / "Room Two.vst3"}));
    }

    TEST (Scan, MissingRootsAndUnreadableEntriesAreSkippedSilently)
    {
        LibraryFixture fixture (scanCatalogue());
        auto env = fixture.environment();
        env.installRoots = {fixture.folder / "no-such-root", fixture.home};
        fixture.folder.write ("home/Applications/TrackNest.app", "a file, not a bundle");
        std::filesystem::create_directories (fixture.home / vst3 / "Kelp Hall.vst3" / "Contents" / "Info.plist"); // a folder
        fixture.folder.write ("home/Library/Audio/Plug-Ins/Components/Lanternverb.component/Contents/Info.plist", "");
        // A pipe where the list should be: never opened for reading, so the scan cannot hang on it.
        std::filesystem::create_directories (fixture.home / applications / "Kiko Tuner.app" / "Contents");
        ASSERT_EQ (::mkfifo ((fixture.home / applications / "Kiko Tuner.app" / "Contents" / "Info.plist").c_str(), 0600), 0);
        makeBundle (fixture.home / components / "Ember Delay.component",
                    {{{"CFBundleIdentifier", "audio.tindle.emberdelay"}, {"CFBundleShortVersionString", ""}}});

        LibraryState state (env);
        state.scan();
        // An empty version string is still a version: only a missing one skips the bundle.
        EXPECT_EQ (state.installed.get(), (Versions{{"ember-delay", ""}}));
    }

    TEST (Scan, DiscoveryOrderHoldsWhenManyBundlesAreReadAtOnce)
    {
        // Enough bundles that several threads read them, copies of one product spread over all
        // twelve folders, and several verified copies hashed together: the result must still be
        // what reading them one by one in discovery order gives.
        LibraryFixture fixture (scanCatalogue());
        fixture.effects = scanEffects();

        Paths lanternverbs;
        const std::filesystem::path kinds[] = {applications, vst3, components};
        size_t place = 0;
        for (const auto& root : {fixture.system, fixture.home})
            for (const auto& kind : kinds)
                for (const auto& folder : {root / kind, root / kind / "Tindle"})
                {
                    // Versions that never parse: the last copy found must win, which only discovery order gives.
                    lanternverbs.push_back (makeBundle (folder / "Lanternverb.vst3",
                                                        {info ("audio.tindle.lanternverb", "x" + std::to_string (place))}));
                    for (int i = 0; i < 30; ++i)
                        makeBundle (folder / ("Vendor " + std::to_string (i) + ".vst3"),
                                    {info ("com.vendor.p" + std::to_string (i), "1.0")});

                    auto swellforge = info ("audio.tindle.swellforge", "1.3");
                    swellforge["CFBundleVersion"] = "1300";
                    swellforge["CFBundleExecutable"] = "Swellforge";
                    if (place % 3 == 0)
                        makeBundle (folder / "Swellforge.vst3", {swellforge, PlistFormat::xml, swellforgeBinary});

                    auto driftforge = info ("audio.tindle.driftforge", "2.0");
                    driftforge["CFBundleVersion"] = "200";
                    driftforge["CFBundleExecutable"] = "Driftforge";
                    if (place % 4 == 1)
                        makeBundle (folder / "Driftforge.vst3",
                                    {driftforge, PlistFormat::binary, place == 9 ? "altered" : driftforgeBinary});
                    ++place;
                }

        auto state = fixture.makeState();
        state->scan();
        // Every Swellforge copy is proved; one Driftforge copy is not, so its own "2.0" is the lowest.
        EXPECT_EQ (state->installed.get(),
                   (Versions{{"lanternverb", "x11"}, {"tindle-swellforge", "1.3.0"}, {"tindle-driftforge", "2.0"}}));
        EXPECT_EQ (state->removalTargets().at ("lanternverb"), lanternverbs);
    }

    TEST (Scan, AVerifiedExecutableThatIsAPipeOrADeviceIsNotRead)
    {
        // Versions that call for the executable's digest, over executables that cannot be hashed:
        // a pipe with no writer (a blocking open would wait for ever) and a link to /dev/zero
        // (which never ends). Neither can prove the release, so the bundles' own versions stand.
        LibraryFixture fixture (scanCatalogue());
        fixture.effects = scanEffects();

        auto swellforge = info ("audio.tindle.swellforge", "1.3");
        swellforge["CFBundleVersion"] = "1300";
        swellforge["CFBundleExecutable"] = "Swellforge";
        auto piped = makeBundle (fixture.home / vst3 / "Swellforge.vst3", {swellforge});
        std::filesystem::create_directories (piped / "Contents" / "MacOS");
        ASSERT_EQ (::mkfifo ((piped / "Contents" / "MacOS" / "Swellforge").c_str(), 0600), 0);

        auto driftforge = info ("audio.tindle.driftforge", "2.0");
        driftforge["CFBundleVersion"] = "200";
        driftforge["CFBundleExecutable"] = "Driftforge";
        auto device = makeBundle (fixture.home / components / "Driftforge.component", {driftforge});
        std::filesystem::create_directories (device / "Contents" / "MacOS");
        std::filesystem::create_symlink ("/dev/zero", device / "Contents" / "MacOS" / "Driftforge");

        auto state = fixture.makeState();
        state->scan();
        EXPECT_EQ (state->installed.get(), (Versions{{"tindle-swellforge", "1.3"}, {"tindle-driftforge", "2.0"}}));

        // The single-bundle form of the same rule answers the same.
        EXPECT_EQ (fixture.effects[0].installedVersion ("1.3", "1300", piped), "1.3");
        EXPECT_EQ (fixture.effects[1].installedVersion ("2.0", "200", device), "2.0");
    }

    /** A binary property list whose dictionary holds a version and, under "x", itself. */
    std::string selfReferencingList()
    {
        const std::string objects[] = {
            std::string ("\xD2\x01\x02\x03\x00", 5), // a dictionary: keys 1, 2; values 3, 0
            std::string ("\x5F\x10\x1A") + "CFBundleShortVersionString",
            "\x51"
            "x",
            "\x53"
            "1.0",
        };
        std::string list = "bplist00", offsets;
        for (const auto& object : objects)
        {
            offsets += static_cast<char> (list.size());
            list += object;
        }
        auto table = list.size();
        list += offsets + std::string (6, '\0') + "\x01\x01";
        for (std::uint64_t field : {std::uint64_t (std::size (objects)), std::uint64_t (0), std::uint64_t (table)})
            for (int shift = 56; shift >= 0; shift -= 8)
                list += static_cast<char> ((field >> shift) & 0xff);
        return list;
    }

    TEST (Scan, AHugeOrSelfReferencingInfoPlistIsSkipped)
    {
        // A 1 GiB Info.plist that begins as a valid list once took seconds to read and parse, at
        // every scan, and counted; a list whose dictionary contains itself is no list.
        LibraryFixture fixture (scanCatalogue());
        auto huge = makeBundle (fixture.home / components / "Ember Delay.component", {info ("audio.tindle.emberdelay", "1.0")});
        std::filesystem::resize_file (huge / "Contents" / "Info.plist", std::uintmax_t (1) << 30);
        fixture.folder.write ("home/Library/Audio/Plug-Ins/VST3/Lanternverb.vst3/Contents/Info.plist", selfReferencingList());
        makeBundle (fixture.home / vst3 / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.1.0")});

        auto state = fixture.makeState();
        state->scan();
        EXPECT_EQ (state->installed.get(), (Versions{{"kelphall", "2.1.0"}}));
    }

    /**
        A binary property list of these objects, the first at the top, with one-byte offsets and
        references: small enough to write out by hand, so nothing tidies up what a test wants hostile.
    */
    std::string smallBinaryList (const std::vector<std::string>& objects)
    {
        std::string list = "bplist00", offsets;
        for (const auto& object : objects)
        {
            offsets += static_cast<char> (list.size());
            list += object;
        }
        const auto table = list.size();
        if (table + offsets.size() > 0xff)
            throw std::length_error ("too large for one-byte offsets");
        list += offsets + std::string (6, '\0') + "\x01\x01";
        for (std::uint64_t field : {std::uint64_t (objects.size()), std::uint64_t (0), std::uint64_t (table)})
            for (int shift = 56; shift >= 0; shift -= 8)
                list += static_cast<char> ((field >> shift) & 0xff);
        return list;
    }

    /** Objects 0 to 3: a dictionary with a version and, under "x", the object numbered `x`. */
    std::vector<std::string> versionWithX (unsigned char x)
    {
        return {std::string ("\xD2\x01\x02\x03", 4) + static_cast<char> (x),
                std::string ("\x5F\x10\x1A") + "CFBundleShortVersionString",
                "\x51"
                "x",
                "\x53"
                "1.0"};
    }

    /** An array of references (fewer than fifteen). */
    std::string arrayOf (const std::vector<unsigned char>& references)
    {
        std::string array (1, static_cast<char> (0xA0 | references.size()));
        for (auto reference : references)
            array += static_cast<char> (reference);
        return array;
    }

    /** "x" holds an array of ten references to an array of ten references… twelve levels: 10^12 nodes once copied out. */
    std::string billionLaughs()
    {
        auto objects = versionWithX (4);
        constexpr unsigned char levels = 12;
        for (unsigned char level = 0; level < levels; ++level)
            objects.push_back (arrayOf (std::vector<unsigned char> (10, static_cast<unsigned char> (5 + level))));
        objects.push_back ("\x53"
                           "lol");
        return smallBinaryList (objects);
    }

    std::string repeated (const std::string& text, size_t times)
    {
        std::string all;
        for (size_t i = 0; i < times; ++i)
            all += text;
        return all;
    }

    TEST (Scan, NoInfoPlistHoldsTheScanUpOrCounts)
    {
        // Whatever stands in an Info.plist's place, the scan goes on at once and finds the rest.
        struct Case
        {
            const char* why;
            std::function<void (const std::filesystem::path&)> make;
            bool silentWriter = false; // a process holds the pipe open for writing and never writes
        };
        auto write = [] (std::string bytes)
        { return [bytes] (const std::filesystem::path& file) { std::ofstream (file, std::ios::binary) << bytes; }; };
        auto ancestor = versionWithX (4);
        ancestor.push_back (arrayOf ({5}));
        ancestor.push_back (arrayOf ({0}));

        const Case cases[] = {
            {"a pipe nobody writes to", [] (const auto& file) { makeFifo (file); }},
            {"a pipe a silent writer holds open", [] (const auto& file) { makeFifo (file); }, true},
            {"a link to /dev/zero", [] (const auto& file) { std::filesystem::create_symlink ("/dev/zero", file); }},
            {"a link to /dev/urandom", [] (const auto& file) { std::filesystem::create_symlink ("/dev/urandom", file); }},
            {"a device node", [] (const auto& file) { makeCharacterDevice (file, 1, 5); }},
            {"1 GiB of nothing", [] (const auto& file) { makeSparseFile (file, off_t (1) << 30); }},
            {"a list that contains itself", write (smallBinaryList (versionWithX (0)))},
            {"a list that contains its ancestor", write (smallBinaryList (ancestor))},
            {"a list that copied out is 10^12 nodes", write (billionLaughs())},
            {"a list nested 60,000 deep",
             write ("<plist><dict><key>CFBundleShortVersionString</key><string>1.0</string><key>x</key>" +
                    repeated ("<array>", 60'000) + repeated ("</array>", 60'000) + "</dict></plist>")},
        };

        for (auto method : {SmallFileReader::Method::batched, SmallFileReader::Method::oneCallPerStep})
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.why);
                LibraryFixture fixture (scanCatalogue());
                const auto hostile = fixture.home / vst3 / "Kelp Hall.vst3" / "Contents" / "Info.plist";
                std::filesystem::create_directories (hostile.parent_path());
                c.make (hostile);
                std::optional<FifoWriter> writer;
                if (c.silentWriter)
                    writer.emplace (hostile);
                makeBundle (fixture.system / components / "Lanternverb.component", {info ("audio.tindle.lanternverb", "1.0.0")});
                makeBundle (fixture.home / vst3 / "Tindle" / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.0.5")});

                auto env = fixture.environment();
                env.bundleReading = method;
                LibraryState state (env);
                state.scan();
                EXPECT_EQ (state.installed.get(), (Versions{{"lanternverb", "1.0.0"}, {"kelphall", "2.0.5"}}));
            }
    }

    TEST (Scan, AnExecutableThatShrinksWhileItIsHashedEndsTheHashNotTheProgram)
    {
        // Another process keeps cutting the verified executable short: a mapped file would kill
        // the program the moment a page vanished; read, it is simply not the verified release.
        LibraryFixture fixture (scanCatalogue());
        fixture.effects = scanEffects();
        auto swellforge = info ("audio.tindle.swellforge", "1.3");
        swellforge["CFBundleVersion"] = "1300";
        swellforge["CFBundleExecutable"] = "Swellforge";
        auto bundle = makeBundle (fixture.home / vst3 / "Swellforge.vst3", {swellforge, PlistFormat::xml, swellforgeBinary});
        auto executable = bundle / "Contents" / "MacOS" / "Swellforge";
        ShrinkingFile shrinking (executable, off_t (64) << 20);

        for (int run = 0; run < 3; ++run)
        {
            auto state = fixture.makeState();
            state->scan();
            EXPECT_EQ (state->installed.get(), (Versions{{"tindle-swellforge", "1.3"}}));
            EXPECT_EQ (fixture.effects[0].installedVersion ("1.3", "1300", bundle), "1.3");
        }
    }

    TEST (Scan, AFolderOfAHundredThousandEntriesIsScannedToTheEnd)
    {
        LibraryFixture fixture (scanCatalogue());
        const auto crowded = fixture.home / vst3;
        std::filesystem::create_directories (crowded);
        // Half of them have a bundle's extension but are plain files: each is a candidate whose
        // Info.plist cannot be opened.
        for (int i = 0; i < 100'000; ++i)
        {
            const auto name = (i % 2 == 0 ? "Plug " : "Preset ") + std::to_string (i) + (i % 2 == 0 ? ".vst3" : ".txt");
            const int fd = ::open ((crowded / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE (fd, 0) << name;
            ::close (fd);
        }
        makeBundle (crowded / "Kelp Hall.vst3", {info ("audio.tindle.kelphall", "2.1.0")});
        makeBundle (crowded / "Tindle" / "Glasswing.vst3", {info ("audio.tindle.glasswing", "1.1")});
        makeBundle (fixture.system / components / "Lanternverb.component", {info ("audio.tindle.lanternverb", "1.0.0")});

        auto state = fixture.makeState();
        state->scan();
        EXPECT_EQ (state->installed.get(),
                   (Versions{{"kelphall", "2.1.0"}, {"glasswing-strings", "1.1"}, {"lanternverb", "1.0.0"}}));
        EXPECT_EQ (state->removalTargets().at ("kelphall"), (Paths{crowded / "Kelp Hall.vst3"}));
    }

    TEST (Scan, ABatchedReaderThatFailsFallsBackToPlainReads)
    {
        // The ring loses its first batch's completions: that batch and the rest are read one by
        // one, on every thread, and the scan finds exactly what it finds otherwise.
        ScanTree tree;
        auto usual = tree.makeState();
        usual->scan();

        auto env = tree.environment();
        env.bundleReading = SmallFileReader::Method::batchedLosingCompletions;
        LibraryState failing (env);
        ASSERT_NO_THROW (failing.scan());

        EXPECT_EQ (failing.installed.get(), usual->installed.get());
        EXPECT_EQ (failing.removalTargets(), usual->removalTargets());
        EXPECT_EQ (failing.installed->size(), 12u);
    }

    TEST (HostArchitecture, OneMeansArm64AndAnythingElseX86)
    {
        const std::vector<std::pair<std::optional<std::int32_t>, std::string>> cases{
            {std::nullopt, "x86_64"}, {0, "x86_64"}, {1, "arm64"}, {2, "x86_64"}, {-1, "x86_64"},
        };
        for (const auto& [answer, architecture] : cases)
        {
            LibraryFixture fixture (scanCatalogue());
            auto env = fixture.environment();
            env.processTranslated = [answer = answer] { return answer; };
            LibraryState state (env);
            EXPECT_EQ (state.hostArchitecture(), architecture);
        }
    }

    TEST (HostArchitecture, LinuxHasNoTranslatedProcesses)
    {
        LibraryFixture fixture (scanCatalogue());
        auto env = fixture.environment();
        env.processTranslated = &queryProcessTranslated;
        LibraryState state (env);
        EXPECT_EQ (queryProcessTranslated(), std::nullopt);
        EXPECT_EQ (state.hostArchitecture(), "x86_64");
    }
} // namespace
} // namespace tsh
