/*
 * Translates engine load errors into the program's neutral form and builds two paths, the website
 * data folder and the helper executable. Neither path is checked for existence here; the engine
 * creates the data folder before starting a helper.
 */
#include "WebView.h"
#include "platform/desktop/UserFolders.h"
#include "platform/files/Folders.h"

#include <cstdlib>
#include <filesystem>

namespace tsh
{
NavigationError navigationErrorFromEngine (const std::string& domain, long code)
{
    // WebKitGTK's own names for a cancelled load and a load interrupted by a policy decision.
    constexpr auto networkDomain = "WebKitNetworkError";
    constexpr long cancelledCode = 302;
    constexpr auto policyDomain = "WebKitPolicyError";
    constexpr long interruptedCode = 102;

    // Domain and code must both match: 302 under the policy domain passes through unchanged.
    if (domain == networkDomain && code == cancelledCode)
        return {"NSURLErrorDomain", NavigationErrors::cancelled};
    if (domain == policyDomain && code == interruptedCode)
        return {NavigationErrors::policyDomain, NavigationErrors::interruptedByPolicy};
    return {domain, code};
}

std::string standardWebDataFolder()
{
    return (userDataFolder() / "tindle-sounds-hub" / "web").string();
}

std::string helperBesideExecutable()
{
    return (executableFolder() / "tindle-hub-web").string();
}
} // namespace tsh
