/*
 * Builds library models for tests, along with the products, grants and accounts to feed them. The
 * free functions fill the plain values from a few arguments, with fixed URLs for the rest.
 * ModelFixture sets up a temporary folder, settings, resources and an HTTP client, then builds the
 * model from them.
 */
#pragma once

#include "library/LibraryState.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "platform/network/HttpClient.h"
#include "support/TempFolder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tsh
{
/** Installed versions or download statuses, by product id. */
using Versions = std::map<std::string, std::string>;
} // namespace tsh

namespace tsh::test
{
inline Product product (std::string id, std::string name, std::string category)
{
    return {std::move (id), std::move (name), std::move (category), "", ""};
}

inline Grant grant (std::string product, std::string version, std::optional<std::string> architecture,
                    std::string kind = "installer")
{
    // Built before the return statement, which moves product and version away and would leave the
    // URL without them.
    auto url =
        Url::parse ("https://tindlesounds.example/wp-admin/admin-post.php?action=tsh_fetch&product=" + product + "&v=" + version);
    return {std::move (product), std::move (kind), std::move (version), std::move (architecture), *url};
}

inline AccountLibrary account (std::vector<Grant> grants, std::string name = "Robin Hollow")
{
    return {std::move (name), *Url::parse ("https://tindlesounds.example/wp-admin/admin-post.php?action=tsh_logout"),
            std::move (grants)};
}

/** A library model on a settings file of its own, with the program's built resources or an empty folder. */
struct ModelFixture
{
    // Members go in reverse order, so the model ends before the client, resources and settings it
    // was given, and the folder goes last.
    TempFolder folder;
    UserDefaults defaults{folder / "settings.json"};
    std::unique_ptr<BundleResources> resources;
    std::unique_ptr<HttpClient> http = makeCurlHttpClient();
    std::unique_ptr<LibraryState> model;

    explicit ModelFixture (bool withArtwork = true)
    {
        auto empty = folder / "NoResources";
        std::filesystem::create_directories (empty);
        resources = std::make_unique<BundleResources> (withArtwork ? std::filesystem::path (TSH_BUILD_RESOURCES) : empty);
        // Comes last, as it dereferences the resources that the line above creates.
        model = std::make_unique<LibraryState> (LibraryEnvironment{defaults, *resources, *http, "http://127.0.0.1:9/unused"});
    }
};
} // namespace tsh::test
