#pragma once

#include "Grant.h"
#include "HubRelease.h"
#include "Product.h"
#include "../platform/HttpClient.h"
#include "../platform/Published.h"

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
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
};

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

    /** Finds the installed versions of the catalogue's products. */
    void scan();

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

    LibraryEnvironment environment;
    std::unique_ptr<HttpTask> catalogueRequest;
};
} // namespace tsh
