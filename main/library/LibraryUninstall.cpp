#include "LibraryState.h"

namespace tsh
{
namespace
{
    std::string alertText (const std::optional<std::string>& error, const std::vector<std::filesystem::path>& stillThere)
    {
        std::string text;
        if (error)
            text = *error + "\n\n";
        for (size_t i = 0; i < stillThere.size(); ++i)
            text += (i > 0 ? "\n" : "") + stillThere[i].string();
        return text;
    }
} // namespace

void LibraryState::uninstall (const Product& product, const AlertPresenter& presentAlert)
{
    if (uninstalling)
        return;

    scan();

    // Only bundles this scan proved to be the product's own are ever handed to the Trash.
    auto proven = removalTargets.find (product.id);
    if (proven == removalTargets.end() || proven->second.empty())
    {
        if (installed->contains (product.id))
            message = "The Hub could not verify the installed bundles for " + product.name + ".";
        else
            message = product.name + " is already uninstalled.";
        return;
    }

    const auto targets = proven->second;
    uninstalling = true;
    message = "Moving " + product.name + " to the Trash\u2026";

    auto error = environment.trash (targets);

    // Whatever the Trash reported, only a fresh scan says whether the product is gone.
    scan();
    uninstalling = false;

    if (! installed->contains (product.id))
    {
        message = product.name + " was moved to the Trash. Restart any host that already loaded it.";
        return;
    }

    auto title = product.name + " is still installed.";
    message = title;

    std::vector<std::filesystem::path> stillThere;
    if (auto remaining = removalTargets.find (product.id); remaining != removalTargets.end())
        stillThere = remaining->second;
    if (presentAlert)
        presentAlert (title, alertText (error, stillThere));
}
} // namespace tsh
