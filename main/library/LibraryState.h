#pragma once

#include "records/Grant.h"
#include "records/HubRelease.h"
#include "records/Product.h"
#include "delivery/EffectDownload.h"
#include "platform/HttpClient.h"
#include "platform/InstallRoots.h"
#include "platform/ProcessTranslation.h"
#include "platform/Published.h"
#include "platform/Trash.h"

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tsh
{
class BundleResources;
class UserDefaults;

/** What the library model reads and talks to; the program passes the real ones, tests their own. */
struct LibraryEnvironment
{
    UserDefaults& defaults;
    const BundleResources& resources;
    HttpClient& http;
    std::string catalogueUrl;
    std::chrono::milliseconds catalogueTimeout { 15'000 };

    /** Where products are installed, in search order: the system root, then the user's home. */
    std::vector<std::filesystem::path> installRoots = standardInstallRoots();
    /** The verified effect releases that can prove an installed bundle's release version. */
    std::function<const std::vector<EffectDownload>&()> effectDownloads = &EffectDownload::catalogue;
    /** The kernel's "process is translated" query; no value when it fails. */
    std::function<std::optional<std::int32_t>()> processTranslated = &queryProcessTranslated;
    /** Moves bundles to the Trash in one call; the system's error text, or no value. */
    std::function<std::optional<std::string> (const std::vector<std::filesystem::path>&)> trash = &moveToTrash;
};

/** Shows an alert with a title and an informative text on the main window; the model has no GUI of its own. */
using AlertPresenter = std::function<void (const std::string& title, const std::string& text)>;

/** The one observable model of the library window. Lives on the message thread only. */
class LibraryState
{
public:
    /** The user-defaults key of the last accepted remote catalogue. */
    static constexpr const char* storedCatalogueKey = "publishedProductCatalogue.v1";

    /** The remote catalogue on the maker's site. */
    static const std::string& catalogueURL();

    /** Checks a catalogue document; the products in document order, or no value when it is rejected. */
    static std::optional<std::vector<Product>> catalogue (std::span<const char> document);

    explicit LibraryState (LibraryEnvironment);
    ~LibraryState();

    LibraryState (const LibraryState&) = delete;
    LibraryState& operator= (const LibraryState&) = delete;

    /** Starts one fetch of the remote catalogue; a call while one is in flight does nothing. */
    void refreshCatalogue();

    /**
        Finds the installed versions of the catalogue's products and the bundles that are provably
        theirs; publishes installed once, at the end. Never fails: bad entries are skipped.
    */
    void scan();

    /** "arm64" when the program runs translated on an arm64 computer, else "x86_64". Asked anew each time. */
    std::string hostArchitecture() const;

    /**
        Moves the product's proven bundles to the Trash in one call and tells the user the outcome,
        judged by a fresh scan; when the product is still installed afterwards, shows an alert.
        One uninstall at a time.
    */
    void uninstall (const Product&, const AlertPresenter&);

    /**
        The best grant of a kind for the product on this computer; installer grants must match
        `hostArchitecture()` or be universal. The second form names the architecture itself.
    */
    std::optional<Grant> grant (const Product&, std::string_view kind) const;
    std::optional<Grant> grant (const Product&, std::string_view kind, std::string_view hostArchitecture) const;

    /** The best installer grant for the product whatever its architecture. */
    std::optional<Grant> otherInstaller (const Product&) const;

    /** True when the product is installed and its installer grant for this computer is newer. */
    bool update (const Product&) const;
    bool update (const Product&, std::string_view hostArchitecture) const;

    /** Calls the function after any published property was assigned. */
    [[nodiscard]] std::vector<Observation> observeChanges (std::function<void()>);

    // Published: every assignment notifies observers.
    Published<std::vector<Product>> products;
    Published<std::map<std::string, std::string>> installed;
    Published<std::map<std::string, std::string>> downloadStatus;
    Published<std::string> message;
    Published<std::optional<AccountLibrary>> session;
    Published<std::optional<HubRelease>> hubRelease;
    Published<std::string> tab { "Library" };
    Published<std::string> search;
    Published<std::string> filter { "All apps" };
    Published<bool> uninstalling { false };

    // Plain state.
    std::map<std::string, juce::Image> artwork;
    bool fetchingCatalogue = false;
    std::map<std::string, std::vector<std::filesystem::path>> removalTargets;
    std::map<std::string, std::string> trustedBundles;

private:
    void loadInitialProducts();
    std::vector<Product> loadBuiltInList() const;
    void loadArtwork (const std::vector<Product>& builtIn);
    void catalogueAnswered (const HttpResponse&);
    void indexGrants();

    LibraryEnvironment environment;
    std::unique_ptr<HttpTask> catalogueRequest;

    // The session's grants by product, so that each row finds its grants without a walk over all of them.
    std::unordered_map<std::string, std::vector<const Grant*>> grantsByProduct;
    Observation sessionIndexing;
};
} // namespace tsh
