#pragma once

#include "delivery/DownloadList.h"

#include "CatalogueRefresh.h"
#include "InstalledBundleScan.h"
#include "LibraryFilter.h"
#include "LibraryTab.h"
#include "Uninstaller.h"
#include "delivery/EffectDownload.h"
#include "games/Games.h"
#include "mascot/BuddyControl.h"
#include "platform/desktop/InstallRoots.h"
#include "platform/desktop/Trash.h"
#include "platform/files/SmallFileReader.h"
#include "platform/network/HttpClient.h"
#include "platform/processes/ProcessTranslation.h"
#include "platform/threads/Published.h"
#include "records/Grant.h"
#include "records/HubRelease.h"
#include "records/Product.h"

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
    std::chrono::milliseconds catalogueTimeout{15'000};

    /** Where products are installed, in search order: the system root, then the user's home. */
    std::vector<std::filesystem::path> installRoots = standardInstallRoots();
    /** The verified effect releases that can prove an installed bundle's release version. */
    std::function<const std::vector<EffectDownload>&()> effectDownloads = &EffectDownload::catalogue;
    /** The kernel's "process is translated" query; no value when it fails. */
    std::function<std::optional<std::int32_t>()> processTranslated = &queryProcessTranslated;
    /** Moves bundles to the Trash in one call: what went with its record, and the system's error text. */
    TrashBundles trash = &moveToTrash;
    /** The clock and timer that end the offer to undo an uninstall. */
    UndoTimer undoTimer;
    /** How the scan reads the bundles' Info.plist files; tests make the batched reader fail. */
    SmallFileReader::Method bundleReading = SmallFileReader::Method::batched;
};

/** Brand, product and court images by key ("Hub", "Tindle", "Court", "brands/<id>", "brands/<id>-dark", …). */
using Artwork = std::map<std::string, juce::Image>;

/**
    The one observable model of the library window. Lives on the message thread only.

    Views read the published properties and observe them; they write only the choices the user
    makes on screen (tab, search, filter and the two list settings). Everything else changes
    through the operations below.
*/
class LibraryState
{
public:
    /** The user-defaults key of the last accepted remote catalogue. */
    static constexpr const char* storedCatalogueKey = "publishedProductCatalogue.v1";
    /** The user-defaults keys of the list settings, kept across launches. */
    static constexpr const char* productTypeKey = "library.productType";
    static constexpr const char* groupByTypeKey = "library.groupByType";

    /** The remote catalogue on the maker's site. */
    static const std::string& catalogueURL();

    /** Checks a catalogue document; the products in document order, or no value when it is rejected. */
    static std::optional<std::vector<Product>> catalogue (std::span<const char> document);

    explicit LibraryState (LibraryEnvironment);
    ~LibraryState();

    LibraryState (const LibraryState&) = delete;
    LibraryState& operator= (const LibraryState&) = delete;

    /**
        Starts one fetch of the remote catalogue; a call while one is in flight does nothing. An
        accepted answer is stored, replaces the products and ends with a scan.
    */
    void refreshCatalogue();

    /** True while a catalogue request is in flight. */
    bool fetchingCatalogue() const { return catalogueRefresh.fetching(); }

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
        Puts the bundles of the last uninstall back from the Trash where they were, replacing
        nothing, and scans again; while `undoAvailable` only (a minute, and only while the message
        line still tells that uninstall).
    */
    void undoUninstall();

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

    /** The mascot's settings; made with the state and never replaced. */
    BuddyControl& buddy() { return mascot; }
    const BuddyControl& buddy() const { return mascot; }

    /** The mini-games, made with the state and never replaced. */
    Games& games() { return miniGames; }
    const Games& games() const { return miniGames; }

    /** The brand and product images loaded at start; they never change afterwards. */
    const Artwork& artwork() const { return images.get(); }
    /** The basketball court's images ("Court", "Kiko", "KikoThrow"), decoded after the others: no first frame waits for them. */
    const Artwork& courtArtwork() const { return courtImages.get(); }

    /** The bundles the last scan proved to be each product's own; the only ones uninstall moves. */
    const RemovalTargets& removalTargets() const { return provenBundles; }

    /** The bundle identifier a product's bundle must carry to become a removal target, from the built-in catalogue. */
    const std::map<std::string, std::string>& trustedBundles() const { return trusted; }

    /** Calls the function after any published property was assigned. */
    [[nodiscard]] std::vector<Observation> observeChanges (std::function<void()>);

    /**
        Counts the assignments of everything that decides which rows the list shows and what they
        show, except the download statuses: products, installed, session, search, filter,
        uninstalling and the two list settings. A view that remembers the count it last drew tells
        a change that may reorder its rows from one that only changes a status text.
    */
    std::uint64_t listingRevision() const { return listingChanges; }

    // Published: every assignment notifies observers.
    Published<std::vector<Product>> products;
    Published<std::map<std::string, std::string>> installed;
    Published<std::map<std::string, std::string>> downloadStatus;
    /** The products whose download broke off and can be resumed from where it stopped. */
    Published<std::set<std::string>> resumable;
    /** The session's transfers, newest first, as the download list shows them. */
    Published<std::vector<DownloadEntry>> downloads;
    Published<std::string> message;
    Published<std::optional<AccountLibrary>> session;
    Published<std::optional<HubRelease>> hubRelease;
    Published<LibraryTab> tab{LibraryTab::library};
    Published<std::string> search;
    Published<LibraryFilter> filter{LibraryFilter::allApps};
    Published<bool> uninstalling{false};
    /** True while the last uninstall can be taken back; the message line offers "Undo". */
    Published<bool> undoAvailable{false};

    // The list settings: read from the user-defaults store at start, and stored on every assignment.
    Published<ProductType> productType{ProductType::all};
    Published<bool> groupByType{false};

private:
    void loadInitialProducts();
    std::vector<Product> loadBuiltInList() const;
    /** An image's key and its file. */
    using ArtworkFile = std::pair<std::string, std::filesystem::path>;
    std::vector<ArtworkFile> artworkFiles (const std::vector<Product>& builtIn) const;
    std::vector<ArtworkFile> courtArtworkFiles() const;
    void decodeArtworkInTheBackground (const std::vector<Product>& builtIn);
    void loadListSettings();
    void catalogueAccepted (std::vector<Product>, const std::string& document);
    void indexGrants();

    LibraryEnvironment environment;
    BuddyControl mascot;
    Games miniGames;
    std::shared_future<Artwork> images, courtImages;
    std::future<void> decoding; // ends before the images it fills
    std::map<std::string, std::string> trusted;
    RemovalTargets provenBundles;
    CatalogueRefresh catalogueRefresh;
    Uninstaller uninstaller;

    std::uint64_t listingChanges = 0;
    // The model's own observers, registered before any view's: the grant index, the listing
    // count and the stored settings are current before a view hears of a change.
    std::vector<Observation> ownObservations;

    // The session's grants by product, so that each row finds its grants without a walk over all of them.
    std::unordered_map<std::string, std::vector<const Grant*>> grantsByProduct;
};
} // namespace tsh
