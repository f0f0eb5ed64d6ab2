#pragma once

#include "library/LibraryState.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/files/BundleResources.h"
#include "support/BundleFixture.h"
#include "support/TempFolder.h"

#include <nlohmann/json.hpp>

namespace tsh::test
{
/** The folders the scan searches, relative to an install root. */
inline const std::filesystem::path applications = "Applications";
inline const std::filesystem::path vst3 = "Library/Audio/Plug-Ins/VST3";
inline const std::filesystem::path components = "Library/Audio/Plug-Ins/Components";

inline nlohmann::json catalogueProduct (const std::string& id, const std::string& name, const std::string& bundle,
                                        const std::string& alias = "", const std::string& category = "Effect")
{
    return {{"id", id}, {"name", name}, {"category", category}, {"bundle", bundle}, {"alias", alias}};
}

/**
    A library model over a temporary world of its own: a resource folder with the given built-in
    catalogue, a settings file, and two install roots standing for the system root and the home.
*/
struct LibraryFixture
{
    TempFolder folder;
    std::filesystem::path system = folder / "system";
    std::filesystem::path home = folder / "home";
    BundleResources resources{folder / "Resources"};
    UserDefaults defaults{folder / "settings.json"};
    std::unique_ptr<HttpClient> http = makeCurlHttpClient();
    std::vector<EffectDownload> effects;

    explicit LibraryFixture (const nlohmann::json& catalogue)
    {
        folder.write ("Resources/catalogue.json", catalogue.dump());
        std::filesystem::create_directories (system);
        std::filesystem::create_directories (home);
    }

    LibraryEnvironment environment()
    {
        LibraryEnvironment env{defaults, resources, *http, "http://127.0.0.1:9/unused"};
        env.installRoots = {system, home};
        env.effectDownloads = [this]() -> const std::vector<EffectDownload>& { return effects; };
        return env;
    }

    std::unique_ptr<LibraryState> makeState() { return std::make_unique<LibraryState> (environment()); }
};
} // namespace tsh::test
