#include "LibraryState.h"
#include "ProductVersion.h"
#include "../platform/Folders.h"
#include "../platform/PropertyList.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>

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
    /** What one scan reads and fills, besides the bundles themselves. */
    struct ScanRun
    {
        const std::vector<ProductNames>& names;
        const std::map<std::string, std::string>& trustedBundles;
        const std::vector<EffectDownload>& effects;
        std::map<std::string, std::vector<std::filesystem::path>>& removalTargets;
        std::map<std::string, std::string> found;
    };

    void scanBundle (ScanRun& run, const std::filesystem::path& bundle, const std::function<bool()>& bundlePathHasNoLinks)
    {
        auto info = PropertyList::read (bundle / "Contents" / "Info.plist");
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

        auto effect = std::find_if (run.effects.begin(), run.effects.end(), [&] (const auto& e) { return e.product == product->id; });
        if (effect != run.effects.end())
            version = effect->installedVersion (*version, info->string ("CFBundleVersion"), bundle);

        merge (run.found, product->id, std::move (*version));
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
            const auto subfolder = folder / "Tindle";

            // Listing both first keeps the order fixed: the folder's bundles, then its subfolder's.
            const std::pair<std::filesystem::path, std::vector<FolderEntry>> listings[] = {
                { folder, listFolder (folder) },
                { subfolder, listFolder (subfolder) },
            };

            for (const auto& [where, entries] : listings)
            {
                // A bundle's path is free of links exactly when its folder's is and the entry is no link itself;
                // resolving the folder once spares resolving every bundle path.
                std::optional<bool> folderHasNoLinks;

                for (const auto& entry : entries)
                {
                    std::filesystem::path bundle = where / entry.name;
                    if (! isBundleExtension (bundle.extension()))
                        continue;

                    auto noLinks = [&]
                    {
                        if (entry.symbolicLink)
                            return false;
                        if (! folderHasNoLinks)
                            folderHasNoLinks = pathHasNoLinks (where);
                        return *folderHasNoLinks;
                    };
                    scanBundle (run, bundle, noLinks);
                }
            }
        }
    }

    installed = std::move (run.found);
}

std::string LibraryState::hostArchitecture() const
{
    return environment.processTranslated() == 1 ? "arm64" : "x86_64";
}
} // namespace tsh
