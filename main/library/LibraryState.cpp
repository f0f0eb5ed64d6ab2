#include "LibraryState.h"
#include "records/CatalogueRules.h"
#include "site/SiteContract.h"
#include "platform/BundleResources.h"
#include "platform/UserDefaults.h"

#include <array>

namespace tsh
{
namespace
{
    // Bundles that may become removal targets only when they carry exactly these identifiers.
    const std::array<std::pair<const char*, const char*>, 4> fixedTrustedBundles { {
        { "kelphall", "audio.tindle.kelphall" },
        { "fernloft", "audio.tonecarving.rack" },
        { "tindle-swellforge", "audio.tindle.tonecarver" },
        { "kelpbhall", "audio.tindle.stemden" },
    } };

    juce::Image loadImage (const std::filesystem::path& file)
    {
        return juce::ImageFileFormat::loadFrom (juce::File (juce::String (file.string())));
    }
} // namespace

const std::string& LibraryState::catalogueURL()
{
    static const std::string url = site::address (site::cataloguePath);
    return url;
}

std::optional<std::vector<Product>> LibraryState::catalogue (std::span<const char> document)
{
    return checkCatalogue (document).products;
}

LibraryState::LibraryState (LibraryEnvironment env) : environment (std::move (env))
{
    // Registered first, so the index is current before any view hears of a new session.
    sessionIndexing = session.observe ([this] (const auto&) { indexGrants(); });
    loadInitialProducts();

    if (auto icon = environment.resources.url ("TindleHub", "png"))
        if (auto image = loadImage (*icon); image.isValid())
            artwork["Hub"] = image;

    auto builtIn = loadBuiltInList();

    for (const auto& product : builtIn)
        trustedBundles[product.id] = product.bundle;
    for (const auto& [id, bundle] : fixedTrustedBundles)
        trustedBundles[id] = bundle;

    loadArtwork (builtIn);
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

std::vector<Product> LibraryState::loadBuiltInList() const
{
    auto bytes = environment.resources.read ("catalogue", "json");
    if (! bytes)
        return {};
    return catalogue (*bytes).value_or (std::vector<Product> {});
}

void LibraryState::loadArtwork (const std::vector<Product>& builtIn)
{
    auto folder = environment.resources.folder();
    if (! folder)
        return;

    std::vector<std::string> names { "Tindle", "Kiko", "TrackNest", "Swellforge", "Driftforge" };
    for (const auto& product : builtIn)
    {
        names.push_back ("brands/" + product.id);
        names.push_back ("brands/" + product.id + "-dark");
    }

    for (const auto& name : names)
    {
        auto file = *folder / (name + ".png");
        std::error_code error;
        if (! std::filesystem::is_regular_file (file, error))
            continue;

        if (auto image = loadImage (file); image.isValid())
            artwork[name] = image;
    }
}

void LibraryState::refreshCatalogue()
{
    if (fetchingCatalogue)
        return;
    fetchingCatalogue = true;

    HttpRequest request;
    request.url = environment.catalogueUrl;
    request.timeout = environment.catalogueTimeout;
    request.followRedirects = false;
    // A longer document is rejected anyway; stop reading it there.
    request.maximumBodySize = maximumCatalogueSize + 1;

    catalogueRequest = environment.http.send (std::move (request), [this] (HttpResponse response)
                                              { catalogueAnswered (response); });
}

void LibraryState::catalogueAnswered (const HttpResponse& response)
{
    fetchingCatalogue = false;
    catalogueRequest.reset();

    // Failures are silent: the next refresh tries again.
    if (response.error || response.status != 200 || response.finalUrl != environment.catalogueUrl || response.body.empty())
        return;

    auto accepted = catalogue (response.body);
    if (! accepted)
        return;

    environment.defaults.setData (storedCatalogueKey, response.body);
    products = std::move (*accepted);
    scan();
}

std::vector<Observation> LibraryState::observeChanges (std::function<void()> changed)
{
    auto shared = std::make_shared<std::function<void()>> (std::move (changed));
    auto call = [shared] (const auto&) { (*shared)(); };

    std::vector<Observation> observations;
    observations.push_back (products.observe (call));
    observations.push_back (installed.observe (call));
    observations.push_back (downloadStatus.observe (call));
    observations.push_back (message.observe (call));
    observations.push_back (session.observe (call));
    observations.push_back (hubRelease.observe (call));
    observations.push_back (tab.observe (call));
    observations.push_back (search.observe (call));
    observations.push_back (filter.observe (call));
    observations.push_back (uninstalling.observe (call));
    return observations;
}
} // namespace tsh
