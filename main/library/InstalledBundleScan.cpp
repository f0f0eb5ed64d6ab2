#include "InstalledBundleScan.h"
#include "platform/files/FileDigest.h"
#include "platform/files/Folders.h"
#include "platform/files/PropertyList.h"
#include "platform/files/SmallFileReader.h"
#include "platform/threads/Parallel.h"
#include "records/ProductVersion.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>

namespace tsh
{
namespace
{
    // Searched under each install root in this order, each followed by its "Tindle" subfolder.
    const std::array<const char*, 3> installFolderNames{"Applications", "Library/Audio/Plug-Ins/VST3",
                                                        "Library/Audio/Plug-Ins/Components"};

    /** Whether a file name ends in a bundle extension after a non-empty stem, as a path's extension() reads it. */
    bool hasBundleExtension (std::string_view name)
    {
        const auto dot = name.rfind ('.');
        if (dot == std::string_view::npos || dot == 0)
            return false; // no extension, or a hidden file's name
        // Exact, case-sensitive: "Foo.VST3" is not a bundle we look at.
        const auto extension = name.substr (dot);
        return extension == ".app" || extension == ".vst3" || extension == ".component";
    }

    std::string lowered (std::string_view text)
    {
        return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())).toLowerCase().toStdString();
    }

    /** The catalogue with the names that bundle file names are compared with, lower-cased once per scan. */
    struct ProductNames
    {
        const Product* product;
        std::string name, alias;
    };

    std::vector<ProductNames> namesOf (const std::vector<Product>& products)
    {
        std::vector<ProductNames> names;
        names.reserve (products.size());
        for (const auto& product : products)
            names.push_back ({&product, lowered (product.name), lowered (product.alias)});
        return names;
    }

    /** The first product that owns the bundle: by its identifier, else by its lower-cased file name. */
    const Product* owner (const std::vector<ProductNames>& products, const std::optional<std::string>& identifier,
                          std::string_view fileStem)
    {
        std::optional<std::string> stem;
        for (const auto& entry : products)
        {
            if (! entry.product->bundle.empty() && identifier == entry.product->bundle)
                return entry.product;

            if (! stem)
                stem = lowered (fileStem);
            if (*stem == entry.name || *stem == entry.alias)
                return entry.product;
        }
        return nullptr;
    }

    /** Keeps the lowest parseable version of all copies; an unparseable one only until a parseable one comes. */
    void merge (std::map<std::string, std::string>& found, const std::string& id, std::string version)
    {
        auto stored = found.find (id);
        if (stored == found.end())
            found.emplace (id, std::move (version));
        else if (! ProductVersion::components (stored->second) || ProductVersion::newer (stored->second, version))
            stored->second = std::move (version);
    }

    /** One of the twelve folders, held open while its bundles are read. */
    struct ScanFolder
    {
        explicit ScanFolder (std::filesystem::path where)
            : path (std::move (where))
            , opened (path)
        {
        }

        std::filesystem::path path;
        OpenFolder opened;
        std::optional<bool> hasNoLinks; // resolved once, and only when a bundle in it may be removed
    };

    /** An entry with a bundle's extension, in discovery order. */
    struct Candidate
    {
        ScanFolder* folder;
        std::string name;
        bool symbolicLink;

        std::filesystem::path bundle() const { return folder->path / name; }

        /** The name without its bundle extension (which every candidate has, after a non-empty stem). */
        std::string_view stem() const { return std::string_view (name).substr (0, name.rfind ('.')); }
    };

    /** The folders in the order of the search, each followed by its "Tindle" subfolder, and their bundles. */
    struct SearchSpace
    {
        std::deque<ScanFolder> folders; // a deque: open folders cannot move
        std::vector<Candidate> candidates;
    };

    SearchSpace listBundles (const std::vector<std::filesystem::path>& roots)
    {
        SearchSpace space;
        for (auto& path : installFolders (roots))
        {
            auto& folder = space.folders.emplace_back (std::move (path));
            for (auto& entry : folder.opened.list())
                if (hasBundleExtension (entry.name))
                    space.candidates.push_back ({&folder, std::move (entry.name), entry.symbolicLink});
        }
        return space;
    }

    /** What a bundle's Info.plist tells about it; no product when the bundle counts for none. */
    struct BundleReading
    {
        const Product* product = nullptr;
        std::string version;
        std::optional<std::string> identifier;
        const EffectDownload* effect = nullptr; // set when the executable below decides the version
        std::filesystem::path executable;       // the main executable to hash then
    };

    /** Settles the version of a verified effect's copy as far as its versions alone can, else names the executable to hash. */
    void weighEvidence (BundleReading& reading, const EffectDownload& effect, const PropertyList& info,
                        const Candidate& candidate)
    {
        switch (effect.evidenceOf (reading.version, info.string ("CFBundleVersion")))
        {
            case EffectDownload::BundleEvidence::otherRelease:
                return;
            case EffectDownload::BundleEvidence::thisRelease:
                reading.version = effect.version;
                return;
            case EffectDownload::BundleEvidence::digestDecides:
                if (auto executable = EffectDownload::mainExecutable (candidate.bundle(), info.string ("CFBundleExecutable")))
                {
                    reading.effect = &effect;
                    reading.executable = std::move (*executable);
                }
                return;
        }
    }

    BundleReading readBundle (const Candidate& candidate, std::optional<std::string_view> infoPlist,
                              const std::vector<ProductNames>& names, const std::vector<EffectDownload>& effects)
    {
        if (! infoPlist)
            return {};
        auto info = PropertyList::parse (*infoPlist);
        if (! info)
            return {};
        auto version = info->string ("CFBundleShortVersionString");
        if (! version)
            return {};

        BundleReading reading;
        reading.identifier = info->string ("CFBundleIdentifier");
        reading.product = owner (names, reading.identifier, candidate.stem());
        if (reading.product == nullptr)
            return {};
        reading.version = std::move (*version);

        auto effect =
            std::find_if (effects.begin(), effects.end(), [&] (const auto& e) { return e.product == reading.product->id; });
        if (effect != effects.end())
            weighEvidence (reading, *effect, *info, candidate);
        return reading;
    }

    /**
        Reads every candidate's Info.plist. Reading and parsing thousands of them is half of a scan,
        and nothing here touches the model or depends on order, so the candidates are shared out
        over the cores a batch at a time: threads taking neighbours one by one slowed each
        other down, and each batch of files is read with as few system calls as the kernel allows.
    */
    std::vector<BundleReading> readBundles (const std::vector<Candidate>& candidates, const std::vector<ProductNames>& names,
                                            const std::vector<EffectDownload>& effects, SmallFileReader::Method method)
    {
        std::vector<BundleReading> readings (candidates.size());
        // No reader without files: setting up its ring can cost more than a small scan (on a
        // virtual machine, the kernel's first ring takes milliseconds), and a fresh computer has
        // nothing installed.
        if (candidates.empty())
            return readings;
        std::atomic<size_t> next{0};
        runOnCores (candidates.size(),
                    [&]
                    {
                        constexpr size_t batchSize = 64;
                        SmallFileReader reader (method);
                        std::vector<FileInFolder> lists;
                        for (size_t first; (first = next.fetch_add (batchSize)) < candidates.size();)
                        {
                            // Named relative to the open folders: a folder's own path is not walked again for each bundle.
                            lists.clear();
                            for (size_t i = first; i < std::min (first + batchSize, candidates.size()); ++i)
                                lists.push_back ({&candidates[i].folder->opened, candidates[i].name + "/Contents/Info.plist"});
                            reader.read (lists, [&] (size_t k, std::optional<std::string_view> bytes)
                                         { readings[first + k] = readBundle (candidates[first + k], bytes, names, effects); });
                        }
                    });
        return readings;
    }

    /** The digests of the executables that decide verified effects' versions, by reading, all hashed together. */
    std::vector<std::optional<std::string>> proveExecutables (const std::vector<BundleReading>& readings)
    {
        std::vector<std::filesystem::path> executables;
        std::vector<size_t> owners;
        for (size_t i = 0; i < readings.size(); ++i)
            if (readings[i].effect != nullptr)
            {
                executables.push_back (readings[i].executable);
                owners.push_back (i);
            }

        std::vector<std::optional<std::string>> digests (readings.size());
        auto hashed = sha256OfFiles (executables);
        for (size_t k = 0; k < owners.size(); ++k)
            digests[owners[k]] = std::move (hashed[k].hex);
        return digests;
    }

    /** Only a bundle that carries the product's trusted identifier, reached through no link, may be moved. */
    bool isRemovalTarget (const Candidate& candidate, const BundleReading& reading,
                          const std::map<std::string, std::string>& trustedBundles)
    {
        if (! reading.identifier || reading.identifier->empty() || candidate.symbolicLink)
            return false;
        auto trusted = trustedBundles.find (reading.product->id);
        if (trusted == trustedBundles.end() || trusted->second != *reading.identifier)
            return false;

        // A bundle's path is free of links exactly when its folder's is and the entry is no link
        // itself; resolving the folder once spares resolving every bundle path.
        auto& folder = *candidate.folder;
        if (! folder.hasNoLinks)
            folder.hasNoLinks = pathHasNoLinks (folder.path);
        return *folder.hasNoLinks;
    }

} // namespace

std::vector<std::filesystem::path> installFolders (const std::vector<std::filesystem::path>& roots)
{
    std::vector<std::filesystem::path> folders;
    for (const auto& root : roots)
        for (const char* folderName : installFolderNames)
        {
            folders.push_back (root / folderName);
            folders.push_back (root / folderName / "Tindle");
        }
    return folders;
}

ScanResult scanInstalledBundles (const ScanInputs& inputs)
{
    const auto names = namesOf (inputs.products);
    auto space = listBundles (inputs.installRoots);
    const auto readings = readBundles (space.candidates, names, inputs.effects, inputs.reading);
    const auto digests = proveExecutables (readings);

    // In discovery order from here on: removal targets and the merge keep that order.
    ScanResult found;
    for (size_t i = 0; i < readings.size(); ++i)
    {
        const auto& reading = readings[i];
        if (reading.product == nullptr)
            continue;
        const auto& candidate = space.candidates[i];

        if (isRemovalTarget (candidate, reading, inputs.trustedBundles))
            found.removalTargets[reading.product->id].push_back (candidate.bundle());

        merge (found.installed, reading.product->id,
               reading.effect != nullptr ? reading.effect->versionByDigest (reading.version, digests[i]) : reading.version);
    }
    return found;
}
} // namespace tsh
