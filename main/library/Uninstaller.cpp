/*
 * Uninstalls a product by way of the Trash and, for a limited time, can put it back. A scan
 * supplies the proven bundles, the Trash takes them, and a second scan decides between success
 * with an undo offer and an alert. The offer holds the Trash's records and ends by undo, by
 * timeout or when the library's message changes. Because the message doubles as the offer's key,
 * the order in which message and offer are set matters throughout.
 */
#include "Uninstaller.h"
#include "InstalledBundleScan.h"
#include "LibraryState.h"

#include <algorithm>
#include <juce_events/juce_events.h>

namespace tsh
{
namespace UninstallMessages
{
    std::string putBack (const std::string& name)
    {
        return name + " was put back from the Trash.";
    }

    std::string placesTaken (const std::string& name, const std::vector<std::filesystem::path>& places)
    {
        std::string list;
        for (size_t i = 0; i < places.size(); ++i)
            list += (i > 0 ? ", " : "") + places[i].string();
        return name + " was not put back at " + list + ": something else is there now. Nothing was replaced; " +
               (places.size() == 1 ? "the bundle stays" : "the bundles stay") + " in the Trash.";
    }

    std::string refused (const std::string& name, const std::filesystem::path& place, const Failure& reason)
    {
        return name + " was not put back at " + place.string() + ": " + reason.reason + ".";
    }
} // namespace UninstallMessages

Uninstaller::Uninstaller (LibraryState& state, TrashBundles moveToTrash, std::vector<std::filesystem::path> installRoots,
                          UndoTimer undoTimer)
    : library (state)
    , trash (std::move (moveToTrash))
    , roots (std::move (installRoots))
    , timer (std::move (undoTimer))
{
    // The offer belongs to the line that tells the uninstall: whatever the line tells next ends it.
    messageObservation = library.message.observe (
        [this] (const std::string& text)
        {
            // The "Moving…" line of a next uninstall also lands here, so an older offer is gone
            // before a new one is made.
            if (offer && text != offer->message)
                withdrawUndo();
        });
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

    // Copied, because the scan after the move can change the map this iterator points into.
    const auto targets = proven->second;
    library.uninstalling = true;
    library.message = "Moving " + product.name + " to the Trash\u2026";

    auto outcome = trash (targets);

    // Whatever the Trash reported, only a fresh scan says whether the product is gone.
    library.scan();
    library.uninstalling = false;

    if (! library.installed->contains (product.id))
    {
        library.message = product.name + " was moved to the Trash. Restart any host that already loaded it.";
        // Must follow the message above: the offer stores the current line as its own, and a line
        // set afterwards would withdraw it at once.
        offerUndo (product, std::move (outcome.moved));
        return;
    }

    auto title = product.name + " is still installed.";
    library.message = title;

    std::vector<std::filesystem::path> stillThere;
    // A product can still count as installed with no proven bundles left; the alert then carries
    // the error text alone, or no text.
    if (auto remaining = library.removalTargets().find (product.id); remaining != library.removalTargets().end())
        stillThere = remaining->second;
    if (presentAlert)
        presentAlert (title, alertText (outcome.failure, stillThere));
}

// Tells apart a product that is installed but has no proven bundles from one the scan no longer
// finds.
void Uninstaller::refuse (const Product& product)
{
    if (library.installed->contains (product.id))
        library.message = "The Hub could not verify the installed bundles for " + product.name + ".";
    else
        library.message = product.name + " is already uninstalled.";
}

void Uninstaller::offerUndo (const Product& product, std::vector<TrashRecord> records)
{
    if (records.empty())
        return; // nothing the Trash can be asked for again; the desktop's Trash still has it
    // A new number for each offer lets a late timer call from an earlier one be recognised and
    // ignored.
    const auto serial = ++offers;
    offer = Offer{product, std::move (records), timer.now() + UndoTimer::offered, library.message.get(), serial};
    library.undoAvailable = true;
    lookAgainAfter (UndoTimer::offered, serial);
}

void Uninstaller::lookAgainAfter (std::chrono::milliseconds delay, long serial)
{
    // A supplied timer is not owned here, so its callback is tied to this object's lifetime; the
    // built-in one is a member and stops with it.
    if (timer.later)
        return timer.later (delay, lifetime.wrap ([this, serial] { checkOffer (serial); }));
    offerTimer.due = [this, serial] { checkOffer (serial); };
    // Starting a JUCE timer that already runs restarts it, so one timer serves each offer in turn.
    // The delay is kept at 1 ms or more.
    offerTimer.startTimer (static_cast<int> (std::max<std::chrono::milliseconds::rep> (1, delay.count())));
}

void Uninstaller::checkOffer (long serial)
{
    if (! offer || offer->serial != serial)
        return;
    const auto now = timer.now();
    if (now >= offer->until)
        return withdrawUndo();
    // Early (a timer is no clock): look again when the minute is over.
    auto left = std::chrono::ceil<std::chrono::milliseconds> (offer->until - now);
    // Rounding up keeps a remainder of 0.4 ms from becoming a delay of 0; woken at 59.9 s, the
    // check comes back about 100 ms later.
    lookAgainAfter (left, serial);
}

void Uninstaller::withdrawUndo()
{
    if (! offer)
        return;
    offer.reset();
    library.undoAvailable = false;
}

void Uninstaller::undo()
{
    assertMessageThread();
    if (! offer || library.uninstalling)
        return;
    // The clock decides here too, as the timer may fire late and leave an expired offer standing.
    if (timer.now() >= offer->until)
        return withdrawUndo();

    // Taken out before the offer is withdrawn, which destroys it. From here on a second undo finds
    // nothing, and the message set at the end has no offer to end.
    const auto taken = std::move (*offer);
    withdrawUndo();

    const auto allowedFolders = installFolders (roots);
    std::vector<std::filesystem::path> occupied;
    std::vector<std::string> refusals;
    // Each bundle is tried on its own, so one that can't go back doesn't keep the others in the
    // Trash.
    for (const auto& record : taken.records)
    {
        auto outcome = restoreFromTrash (record, allowedFolders);
        if (outcome.kind == RestoreOutcome::Kind::placeTaken)
            occupied.push_back (outcome.place);
        else if (outcome.kind == RestoreOutcome::Kind::refused)
            refusals.push_back (UninstallMessages::refused (taken.product.name, outcome.place, *outcome.refusal));
    }

    // Scanned before the message is set, so the installed list is up to date when the outcome is
    // told.
    library.scan();

    std::string told;
    if (! occupied.empty())
        told = UninstallMessages::placesTaken (taken.product.name, occupied);
    // Taken places share one sentence and each refusal adds its own, separated by spaces. Bundles
    // that did go back are mentioned only when nothing failed.
    for (const auto& refusal : refusals)
        told += (told.empty() ? "" : " ") + refusal;
    library.message = told.empty() ? UninstallMessages::putBack (taken.product.name) : told;
}
} // namespace tsh
