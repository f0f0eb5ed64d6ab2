#include "LibraryState.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/threads/MessageThread.h"
#include "records/CatalogueRules.h"
#include "site/SiteContract.h"

#include <array>

namespace tsh
{
namespace
{
    // Bundles that may become removal targets only when they carry exactly these identifiers.
    const std::array<std::pair<const char*, const char*>, 4> fixedTrustedBundles{{
        {"kelphall", "audio.tindle.kelphall"},
        {"fernloft", "audio.tonecarving.rack"},
        {"tindle-swellforge", "audio.tindle.tonecarver"},
        {"kelpbhall", "audio.tindle.stemden"},
    }};

    juce::Image loadImage (const std::filesystem::path& file)
    {
        return juce::ImageFileFormat::loadFrom (juce::File (juce::String (file.string())));
    }

    /** The images that decode, by key; any thread. */
    Artwork decodeArtwork (const std::vector<std::pair<std::string, std::filesystem::path>>& files)
    {
        Artwork artwork;
        for (const auto& [name, file] : files)
            if (auto image = loadImage (file); image.isValid())
                artwork[name] = image;
        return artwork;
    }
} // namespace

const std::string& LibraryState::catalogueURL()
{
    static const std::string url = site::address (site::cataloguePath);
    return url;
}

std::optional<std::vector<Product>> LibraryState::catalogue (std::span<const char> document)
{
    return checkCatalogue (document).release();
}

LibraryState::LibraryState (LibraryEnvironment env)
    : environment (std::move (env))
    , mascot (environment.defaults)
    , catalogueRefresh (environment.http, environment.catalogueUrl, environment.catalogueTimeout,
                        [this] (std::vector<Product> accepted, const std::string& document)
                        { catalogueAccepted (std::move (accepted), document); })
    , uninstaller (*this, environment.trash, environment.installRoots, environment.undoTimer)
{
    ownObservations.push_back (session.observe ([this] (const auto&) { indexGrants(); }));
    auto countListingChange = [this] (const auto&) { ++listingChanges; };
    ownObservations.push_back (products.observe (countListingChange));
    ownObservations.push_back (installed.observe (countListingChange));
    ownObservations.push_back (session.observe (countListingChange));
    ownObservations.push_back (search.observe (countListingChange));
    ownObservations.push_back (filter.observe (countListingChange));
    ownObservations.push_back (uninstalling.observe (countListingChange));
    ownObservations.push_back (resumable.observe (countListingChange));
    ownObservations.push_back (productType.observe (countListingChange));
    ownObservations.push_back (groupByType.observe (countListingChange));

    loadInitialProducts();
    loadListSettings();

    auto builtIn = loadBuiltInList();

    for (const auto& product : builtIn)
        trusted[product.id] = product.bundle;
    for (const auto& [id, bundle] : fixedTrustedBundles)
        trusted[id] = bundle;

    decodeArtworkInTheBackground (builtIn);
}

void LibraryState::decodeArtworkInTheBackground (const std::vector<Product>& builtIn)
{
    // On a worker thread while the program goes on starting (it mostly waits for the display then);
    // the first look at either set waits for it. The rows' images first: the first frame shows them,
    // while the court, the largest picture, is only seen on the games tab.
    std::promise<Artwork> rowsDecoded, courtDecoded;
    images = rowsDecoded.get_future().share();
    courtImages = courtDecoded.get_future().share();
    decoding = std::async (std::launch::async,
                           [rows = artworkFiles (builtIn), court = courtArtworkFiles(), rowsDecoded = std::move (rowsDecoded),
                            courtDecoded = std::move (courtDecoded)]() mutable
                           {
                               rowsDecoded.set_value (decodeArtwork (rows));
                               courtDecoded.set_value (decodeArtwork (court));
                           });
}

LibraryState::~LibraryState() = default;

void LibraryState::loadInitialProducts()
{
    if (auto stored = environment.defaults.dataFor (storedCatalogueKey))
    {
        if (auto accepted = catalogue (*stored))
        {
            products = std::move (*accepted);
            return;
        }
    }

    // The built-in copy is trusted as shipped: decoded without the acceptance rules.
    if (auto bytes = environment.resources.read ("catalogue", "json"))
        if (auto decoded = decodeProducts (*bytes))
            products = std::move (*decoded);
}

void LibraryState::loadListSettings()
{
    // Read before the settings are observed, so that reading never writes. A stored type the
    // picker does not know means all types, and stays stored until the user picks one. A write
    // that fails is told by the store (UserDefaults::writeFailure); the setting lives on in memory.
    if (auto stored = environment.defaults.stringFor (productTypeKey))
        productType = fromRawValue<ProductType> (*stored).value_or (ProductType::all);
    groupByType = environment.defaults.boolFor (groupByTypeKey);

    ownObservations.push_back (productType.observe (
        [this] (ProductType type) { environment.defaults.set (productTypeKey, std::string (rawValue (type))); }));
    ownObservations.push_back (
        groupByType.observe ([this] (bool grouped) { environment.defaults.set (groupByTypeKey, grouped); }));
}

std::vector<Product> LibraryState::loadBuiltInList() const
{
    auto bytes = environment.resources.read ("catalogue", "json");
    if (! bytes)
        return {};
    return catalogue (*bytes).value_or (std::vector<Product>{});
}

std::vector<LibraryState::ArtworkFile> LibraryState::artworkFiles (const std::vector<Product>& builtIn) const
{
    std::vector<ArtworkFile> files;
    if (auto icon = environment.resources.url ("TindleHub", "png"))
        files.push_back ({"Hub", *icon});

    auto folder = environment.resources.folder();
    if (! folder)
        return files;

    std::vector<std::string> names{"Tindle", "TrackNest", "Swellforge", "Driftforge"};
    for (const auto& product : builtIn)
    {
        names.push_back ("brands/" + product.id);
        names.push_back ("brands/" + product.id + "-dark");
    }
    for (const auto& name : names)
    {
        auto file = *folder / (name + ".png");
        std::error_code error;
        if (std::filesystem::is_regular_file (file, error))
            files.push_back ({name, file});
    }
    return files;
}

std::vector<LibraryState::ArtworkFile> LibraryState::courtArtworkFiles() const
{
    std::vector<ArtworkFile> files;
    if (auto folder = environment.resources.folder())
        // The scenery, the mascot standing with the ball and its throwing pose.
        for (const auto* name : {"Court", "Kiko", "KikoThrow"})
            if (std::error_code error; std::filesystem::is_regular_file (*folder / (std::string (name) + ".png"), error))
                files.push_back ({name, *folder / (std::string (name) + ".png")});
    return files;
}

void LibraryState::refreshCatalogue()
{
    catalogueRefresh.start();
}

void LibraryState::catalogueAccepted (std::vector<Product> accepted, const std::string& document)
{
    environment.defaults.setData (storedCatalogueKey, document);
    products = std::move (accepted);
    // Every accepted refresh ends with a scan, so that installed always matches the products.
    scan();
}

void LibraryState::scan()
{
    assertMessageThread();
    // Emptied first: while a scan runs, and after one that did not finish, nothing stale may be moved.
    provenBundles.clear();
    auto found = scanInstalledBundles (
        {products, trusted, environment.effectDownloads(), environment.installRoots, environment.bundleReading});
    provenBundles = std::move (found.removalTargets);
    installed = std::move (found.installed);
}

std::string LibraryState::hostArchitecture() const
{
    return environment.processTranslated() == 1 ? "arm64" : "x86_64";
}

void LibraryState::uninstall (const Product& product, const AlertPresenter& presentAlert)
{
    uninstaller.uninstall (product, presentAlert);
}

void LibraryState::undoUninstall()
{
    uninstaller.undo();
}

std::vector<Observation> LibraryState::observeChanges (std::function<void()> changed)
{
    auto shared = std::make_shared<std::function<void()>> (std::move (changed));
    auto call = [shared] (const auto&) { (*shared)(); };

    std::vector<Observation> observations;
    observations.push_back (products.observe (call));
    observations.push_back (installed.observe (call));
    observations.push_back (downloadStatus.observe (call));
    observations.push_back (resumable.observe (call));
    observations.push_back (downloads.observe (call));
    observations.push_back (message.observe (call));
    observations.push_back (session.observe (call));
    observations.push_back (hubRelease.observe (call));
    observations.push_back (tab.observe (call));
    observations.push_back (search.observe (call));
    observations.push_back (filter.observe (call));
    observations.push_back (uninstalling.observe (call));
    observations.push_back (undoAvailable.observe (call));
    observations.push_back (productType.observe (call));
    observations.push_back (groupByType.observe (call));
    return observations;
}
} // namespace tsh
