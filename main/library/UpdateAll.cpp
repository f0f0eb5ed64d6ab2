/*
 * Collects the installer grants "Update all" would fetch, in one pass over the products, and picks
 * the tooltip from what the pass found. Signed out, it stops before looking at any product.
 */
#include "UpdateAll.h"

namespace tsh
{
UpdateAllState updateAllState (const LibraryState& model, std::string_view hostArchitecture)
{
    UpdateAllState state;
    if (! model.session->has_value())
    {
        state.tooltip = UpdateAllTexts::signedOut;
        return state;
    }

    bool anyUpdate = false;
    for (const auto& product : model.products.get())
    {
        if (! model.update (product, hostArchitecture))
            continue;
        // Noted before the skip below, so that updates already under way aren't reported as
        // "nothing to update".
        anyUpdate = true;
        if (model.downloadStatus->contains (product.id))
            continue;
        if (auto grant = model.grant (product, "installer", hostArchitecture))
            state.grants.push_back (std::move (*grant));
    }

    state.enabled = ! state.grants.empty();
    state.tooltip = state.enabled ? UpdateAllTexts::does
                    : anyUpdate   ? UpdateAllTexts::allRunning
                                  : UpdateAllTexts::nothingToUpdate;
    return state;
}
} // namespace tsh
