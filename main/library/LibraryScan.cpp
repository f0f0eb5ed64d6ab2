#include "LibraryState.h"
#include "ProductVersion.h"
#include "../platform/Folders.h"
#include "../platform/PropertyList.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace tsh
{
namespace
{
    // Searched under each install root in this order, each followed by its "Tindle" subfolder.
    const std::array<const char*, 3> installFolders { "Applications", "Library/Audio/Plug-Ins/VST3",
                                                      "Library/Audio/Plug-Ins/Components" };

    bool isBundleExtension (const std::filesystem::path& extension)
    {
        // Exact, case-sensitive: "Foo.VST3" is not a bundle we look at.
        return extension == ".app" || extension == ".vst3" || extension == ".component";
    }

    std::string lowered (const std::string& text)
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
            names.push_back ({ &product, lowered (product.name), lowered (product.alias) });
        return names;
    }

    /** The first product that owns the bundle: by its identifier, else by its lower-cased file name. */
    const Product* owner (const std::vector<ProductNames>& products, const std::optional<std::string>& identifier,
                          const std::string& fileStem)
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
    /** A bundle that counts for a product, in discovery order; a verified effect's version may still be pending. */
    struct FoundCopy
    {
        std::string productId;
        std::string version;
        const EffectDownload* effect = nullptr; // when set, version is the short version to check against it
        std::optional<std::string> buildVersion;
        std::filesystem::path bundle;
    };

    /** What one scan reads and fills, besides the bundles themselves. */
    struct ScanRun
    {
        const std::vector<ProductNames>& names;
        const std::map<std::string, std::string>& trustedBundles;
        const std::vector<EffectDownload>& effects;
        std::map<std::string, std::vector<std::filesystem::path>>& removalTargets;
        std::vector<FoundCopy> copies;
    };

    void scanBundle (ScanRun& run, const OpenFolder& folder, const std::string& name, const std::filesystem::path& bundle,
                     const std::function<bool()>& bundlePathHasNoLinks)
    {
        // Read relative to the open folder: the folder's own path is not walked again for each bundle.
        auto bytes = folder.readRegularFile (std::filesystem::path (name) / "Contents" / "Info.plist");
        if (! bytes)
            return;
        auto info = PropertyList::parse (*bytes);
        if (! info)
            return;

        auto version = info->string ("CFBundleShortVersionString");
        if (! version)
            return;

        auto identifier = info->string ("CFBundleIdentifier");
        const Product* product = owner (run.names, identifier, bundle.stem().string());
        if (product == nullptr)
            return;

        // Only a bundle that carries the product's trusted identifier, reached through no link, may be moved.
        if (identifier && ! identifier->empty())
            if (auto trusted = run.trustedBundles.find (product->id); trusted != run.trustedBundles.end() && trusted->second == *identifier)
                if (bundlePathHasNoLinks())
                    run.removalTargets[product->id].push_back (bundle);

        FoundCopy copy { product->id, std::move (*version), nullptr, std::nullopt, bundle };
        auto effect = std::find_if (run.effects.begin(), run.effects.end(), [&] (const auto& e) { return e.product == product->id; });
        if (effect != run.effects.end())
        {
            copy.effect = &*effect;
            copy.buildVersion = info->string ("CFBundleVersion");
        }
        run.copies.push_back (std::move (copy));
    }

    /**
        Settles the versions of verified effect copies. Proving one may hash a large executable, so
        the copies are shared out over the processor's cores; the scan still waits for all of them
        before it goes on, and nothing here touches the model.
    */
    void settleVerifiedVersions (std::vector<FoundCopy>& copies)
    {
        std::vector<FoundCopy*> pending;
        for (auto& copy : copies)
            if (copy.effect != nullptr)
                pending.push_back (&copy);
        if (pending.empty())
            return;

        std::atomic<size_t> next { 0 };
        auto work = [&]
        {
            for (size_t i; (i = next.fetch_add (1)) < pending.size();)
            {
                auto& copy = *pending[i];
                copy.version = copy.effect->installedVersion (copy.version, copy.buildVersion, copy.bundle);
            }
        };

        const size_t helpers = std::min<size_t> (pending.size(), std::max (1u, std::thread::hardware_concurrency())) - 1;
        std::vector<std::thread> threads;
        for (size_t i = 0; i < helpers; ++i)
        {
            try
            {
                threads.emplace_back (work);
            }
            catch (const std::system_error&)
            {
                break; // no thread to be had: this thread does the rest
            }
        }
        work();
        for (auto& thread : threads)
            thread.join();
    }
} // namespace

void LibraryState::scan()
{
    removalTargets.clear();
    const auto names = namesOf (products);
    ScanRun run { names, trustedBundles, environment.effectDownloads(), removalTargets, {} };

    for (const auto& root : environment.installRoots)
    {
        for (const char* folderName : installFolders)
        {
            const auto folder = root / folderName;

            // Listing both first keeps the order fixed: the folder's bundles, then its subfolder's.
            const std::filesystem::path places[] = { folder, folder / "Tindle" };
            const OpenFolder opened[] = { OpenFolder (places[0]), OpenFolder (places[1]) };
            const std::vector<FolderEntry> listings[] = { opened[0].list(), opened[1].list() };

            for (size_t i = 0; i < 2; ++i)
            {
                // A bundle's path is free of links exactly when its folder's is and the entry is no link itself;
                // resolving the folder once spares resolving every bundle path.
                std::optional<bool> folderHasNoLinks;

                for (const auto& entry : listings[i])
                {
                    std::filesystem::path bundle = places[i] / entry.name;
                    if (! isBundleExtension (bundle.extension()))
                        continue;

                    auto noLinks = [&]
                    {
                        if (entry.symbolicLink)
                            return false;
                        if (! folderHasNoLinks)
                            folderHasNoLinks = pathHasNoLinks (places[i]);
                        return *folderHasNoLinks;
                    };
                    scanBundle (run, opened[i], entry.name, bundle, noLinks);
                }
            }
        }
    }

    settleVerifiedVersions (run.copies);

    std::map<std::string, std::string> found;
    for (auto& copy : run.copies)
        merge (found, copy.productId, std::move (copy.version));
    installed = std::move (found);
}

std::string LibraryState::hostArchitecture() const
{
    return environment.processTranslated() == 1 ? "arm64" : "x86_64";
}
} // namespace tsh
