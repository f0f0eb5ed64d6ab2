// The whole way of a verified effect release, with the demo world's real archive and the program's
// built-in lists: verify and unpack the archive, install its package's bundles into a home folder,
// and let the scan prove the installed bundle to be that release.
#include "support/LibraryFixture.h"

#include "platform/files/FileBytes.h"
#include "platform/files/Folders.h"
#include "platform/processes/ChildProcess.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    using namespace test;

    TEST (VerifiedRelease, TheWorldsArchiveUnpacksAndItsInstalledBundleIsProved)
    {
        const auto& builtIn = EffectDownload::catalogue();
        auto entry =
            std::find_if (builtIn.begin(), builtIn.end(), [] (const auto& e) { return e.bundleExecutableSHA256.has_value(); });
        ASSERT_NE (entry, builtIn.end()) << "the shipped list pins no executable";

        auto catalogue = readFileBytes (std::filesystem::path (TSH_SOURCE_RESOURCES) / "catalogue.json");
        ASSERT_TRUE (catalogue.has_value());
        LibraryFixture fixture (nlohmann::json::parse (*catalogue));

        // The archive exactly as the world serves it, built by the world's own package library.
        auto archive = fixture.folder / entry->archive;
        auto build = runProcess ({"/usr/bin/python3",
                                  {"-c",
                                   "import sys\n"
                                   "sys.path.insert(0, sys.argv[1])\n"
                                   "from worldlib import data, packages\n"
                                   "open(sys.argv[3], 'wb').write(packages.effect_archive(data.effect(sys.argv[2])))",
                                   TSH_PROJECT_SOURCE_DIR "/site", entry->archive, archive.string()},
                                  false,
                                  true});
        ASSERT_TRUE (build.succeeded()) << build.errors;

        auto package = entry->unpack (archive);

        // A demo package is a tar archive; its Payload/ files go below the install root.
        auto install = runProcess ({"/usr/bin/python3",
                                    {"-c",
                                     "import os, sys, tarfile\n"
                                     "with tarfile.open(sys.argv[1]) as t:\n"
                                     "    for m in t.getmembers():\n"
                                     "        if m.name.startswith('Payload/') and m.isfile():\n"
                                     "            target = os.path.join(sys.argv[2], m.name[len('Payload/'):])\n"
                                     "            os.makedirs(os.path.dirname(target), exist_ok=True)\n"
                                     "            open(target, 'wb').write(t.extractfile(m).read())",
                                     package.string(), fixture.home.string()},
                                    false,
                                    true});
        removeFolderQuietly (package.parent_path());
        ASSERT_TRUE (install.succeeded()) << install.errors;

        auto env = fixture.environment();
        env.effectDownloads = &EffectDownload::catalogue;
        LibraryState state (env);
        state.scan();

        ASSERT_TRUE (state.installed->contains (entry->product));
        EXPECT_EQ (state.installed->at (entry->product), entry->version);
        EXPECT_NE (entry->version, entry->bundleShortVersion.value_or (""));
    }
} // namespace
} // namespace tsh
