#pragma once

#include "LibraryState.h"

#include <string>
#include <vector>

namespace tsh
{
/** What "Update all" beside the update indicator shows, and what it would fetch. */
struct UpdateAllState
{
    /** The installer grants of the products with an update whose download is not running, in catalogue order. */
    std::vector<Grant> grants;
    bool enabled = false;
    /** Why it cannot act, or what it does. */
    std::string tooltip;
};

namespace UpdateAllTexts
{
    inline constexpr const char* label = "Update all";
    inline constexpr const char* accessibilityLabel = "Update all apps";
    inline constexpr const char* does = "Download and install every update, saved in one folder you choose.";
    inline constexpr const char* signedOut = "Sign in to download updates.";
    inline constexpr const char* nothingToUpdate = "No installed app has an update.";
    inline constexpr const char* allRunning = "Every update is downloading.";
    /** The folder chooser's title. */
    inline constexpr const char* folderTitle = "Save updates in";
} // namespace UpdateAllTexts

/**
    The products "Update all" fetches: every product the row would offer "Update" for (installed,
    with a newer installer grant for this computer), the same grant the row's button fetches,
    leaving out those whose transfer runs already.
*/
UpdateAllState updateAllState (const LibraryState&, std::string_view hostArchitecture);
} // namespace tsh
