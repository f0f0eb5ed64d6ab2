#include "Uninstaller.h"
#include "LibraryState.h"

namespace tsh
{
Uninstaller::Uninstaller (LibraryState& state, TrashBundles moveToTrash)
    : library (state)
    , trash (std::move (moveToTrash))
{
}

std::string Uninstaller::alertText (const std::optional<Failure>& error, const std::vector<std::filesystem::path>& stillThere)
{
    std::string text;
    if (error)
        text = error->reason + "\n\n";
    for (size_t i = 0; i < stillThere.size(); ++i)
        text += (i > 0 ? "\n" : "") + stillThere[i].string();
    return text;
}

void Uninstaller::uninstall (const Product& product, const AlertPresenter& presentAlert)
{
    assertMessageThread();
    if (library.uninstalling)
        return;

    library.scan();

    // Only bundles this scan proved to be the product's own are ever handed to the Trash.
    auto proven = library.removalTargets().find (product.id);
    if (proven == library.removalTargets().end() || proven->second.empty())
    {
        refuse (product);
        return;
    }

    const auto targets = proven->second;
    library.uninstalling = true;
    library.message = "Moving " + product.name + " to the Trash\u2026";

    auto error = trash (targets);

    // Whatever the Trash reported, only a fresh scan says whether the product is gone.
    library.scan();
    library.uninstalling = false;

    if (! library.installed->contains (product.id))
    {
        library.message = product.name + " was moved to the Trash. Restart any host that already loaded it.";
        return;
    }

    auto title = product.name + " is still installed.";
    library.message = title;

    std::vector<std::filesystem::path> stillThere;
    if (auto remaining = library.removalTargets().find (product.id); remaining != library.removalTargets().end())
        stillThere = remaining->second;
    if (presentAlert)
        presentAlert (title, alertText (error, stillThere));
}

void Uninstaller::refuse (const Product& product)
{
    if (library.installed->contains (product.id))
        library.message = "The Hub could not verify the installed bundles for " + product.name + ".";
    else
        library.message = product.name + " is already uninstalled.";
}
} // namespace tsh
