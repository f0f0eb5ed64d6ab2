// Downloads: which grants start a transfer, and what the controller gives the transfers it owns.
#include "Hub.h"
#include "delivery/FetchPlan.h"
#include "delivery/SessionDownload.h"
#include "platform/threads/MessageThread.h"

namespace tsh
{
void Hub::fetch (const Grant& grant, bool run)
{
    assertMessageThread();
    if (clearingAccount || transferMap.contains (grant.product))
        return;
    auto plan = planFetch (grant, library.session.get(), EffectDownload::catalogue());
    if (! plan)
        return;
    // A new download of the product starts over: what an interrupted one kept goes.
    discardInterrupted (grant.product);
    auto transfer = std::make_shared<Transfer> (static_cast<TransferHost&> (*this), grant, run, std::move (plan->effect));
    transferMap[grant.product] = transfer;
    transfer->start();
}

void Hub::cancelTransfers()
{
    auto running = transferMap; // cancelling removes each from the map
    for (auto& [product, transfer] : running)
        transfer->cancel();
    auto interrupted = interruptedMap;
    for (auto& [product, transfer] : interrupted)
        discardInterrupted (product);
}

void Hub::keepInterrupted (std::shared_ptr<Transfer> transfer)
{
    auto product = transfer->grant().product;
    interruptedMap[product] = std::move (transfer);
    library.resumable.modify ([&] (auto& products) { products.insert (product); });
}

void Hub::resumeTransfer (const std::string& product)
{
    assertMessageThread();
    auto found = interruptedMap.find (product);
    if (clearingAccount || found == interruptedMap.end() || transferMap.contains (product))
        return;
    auto transfer = found->second;
    interruptedMap.erase (found);
    library.resumable.modify ([&] (auto& products) { products.erase (product); });
    transferMap[product] = transfer;
    transfer->resume();
}

void Hub::discardInterrupted (const std::string& product)
{
    auto found = interruptedMap.find (product);
    if (found == interruptedMap.end())
        return;
    auto transfer = found->second;
    interruptedMap.erase (found);
    library.resumable.modify ([&] (auto& products) { products.erase (product); });
    transfer->cancel(); // inactive: says nothing, and its hidden file goes
}

void Hub::after (std::chrono::milliseconds pause, std::function<void()> function)
{
    juce::Timer::callAfterDelay (static_cast<int> (pause.count()), lifetime.wrap (std::move (function)));
}

void Hub::setDownloadStatus (const std::string& product, std::optional<std::string> status)
{
    library.downloadStatus.modify (
        [&] (auto& statuses)
        {
            if (status)
                statuses[product] = std::move (*status);
            else
                statuses.erase (product);
        });
}

std::unique_ptr<SaveSheet> Hub::showSaveSheet (const std::string& proposedName,
                                               std::function<void (std::optional<std::filesystem::path>)> closed)
{
    return choosers->chooseSaveDestination (proposedName, std::move (closed));
}

std::unique_ptr<FileDownload> Hub::download (const Url& url, DownloadDelegate& delegate, std::optional<KeptPartial> resume)
{
    return startSessionDownload (engine().dataStore(), url, environment.downloadTimeout, delegate, std::move (resume));
}
} // namespace tsh
