// Downloads: which grants start a transfer, and what the controller gives the transfers it owns.
#include "Hub.h"
#include "delivery/FetchPlan.h"
#include "delivery/SessionDownload.h"
#include "platform/threads/MessageThread.h"

namespace tsh
{
void Hub::fetch (const Grant& grant, bool run, std::optional<std::filesystem::path> folder)
{
    assertMessageThread();
    if (clearingAccount || transferMap.contains (grant.product))
        return;
    auto plan = planFetch (grant, library.session.get(), EffectDownload::catalogue());
    if (! plan)
        return;
    // A new download of the product starts over: what an interrupted one kept goes.
    discardInterrupted (grant.product);
    auto transfer =
        std::make_shared<Transfer> (static_cast<TransferHost&> (*this), grant, run, std::move (plan->effect), std::move (folder));
    transferMap[grant.product] = transfer;
    listedTransfers[grant.product] = downloadList.add (grant.product, {});
    publishDownloads();
    startWaitingTransfers();
}

void Hub::startWaitingTransfers()
{
    if (cancellingAll)
        return;
    for (auto id : downloadList.startable())
    {
        const auto* entry = downloadList.find (id);
        auto found = entry != nullptr ? transferMap.find (entry->product) : transferMap.end();
        if (found == transferMap.end())
            continue;
        auto transfer = found->second;
        downloadList.started (id);
        publishDownloads();
        transfer->resume(); // from the start, or from where it stopped
    }
    // The rest say that they wait, in their rows too.
    for (const auto& entry : downloadList.entries())
        if (entry.state == DownloadState::queued && transferMap.contains (entry.product))
            setDownloadStatus (entry.product, downloadStateText (entry));
}

std::optional<std::uint64_t> Hub::listed (const std::string& product) const
{
    auto found = listedTransfers.find (product);
    return found == listedTransfers.end() ? std::nullopt : std::optional<std::uint64_t> (found->second);
}

void Hub::listedEnded (std::optional<std::uint64_t> id, DownloadState state, const std::string& message)
{
    if (! id)
        return;
    downloadList.ended (*id, state, message);
    publishDownloads();
}

void Hub::publishDownloads()
{
    if (library.downloads.get() != downloadList.entries())
        library.downloads = downloadList.entries();
}

void Hub::transferProgressed (const Transfer& transfer, std::int64_t bytes, std::optional<std::int64_t> size)
{
    auto id = listed (transfer.grant().product);
    if (! id)
        return;
    if (const auto* entry = downloadList.find (*id); entry != nullptr && ! entry->file && transfer.file())
        downloadList.named (*id, transfer.file()->filename().string(), *transfer.file());
    downloadList.progressed (*id, bytes, size, DownloadList::Clock::now());
    publishDownloads();
}

void Hub::transferEnded (const Transfer& transfer, const std::string& message, bool kept)
{
    const auto& product = transfer.grant().product;
    auto id = listed (product);
    auto state = DownloadState::failed;
    if (kept)
        state = DownloadState::interrupted;
    else if (message == TransferMessages::cancelled)
        state = DownloadState::cancelled;
    else if (transfer.file() && message == TransferMessages::saved (*transfer.file()))
        state = transfer.runs() ? DownloadState::verifying : DownloadState::saved;
    listedEnded (id, state, state == DownloadState::failed ? message : std::string());
    startWaitingTransfers();
}

void Hub::cancelTransfers()
{
    cancellingAll = true;       // a transfer that ends makes no place for a waiting one meanwhile
    auto running = transferMap; // cancelling removes each from the map
    for (auto& [product, transfer] : running)
        transfer->cancel();
    auto interrupted = interruptedMap;
    for (auto& [product, transfer] : interrupted)
        discardInterrupted (product);
    cancellingAll = false;
}

void Hub::cancelTransfer (const std::string& product)
{
    if (auto running = transferMap.find (product); running != transferMap.end())
        return running->second->cancel();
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
    auto id = listed (product);
    if (! id)
        return transfer->resume();
    downloadList.requeued (*id);
    publishDownloads();
    // Asked again, it waits for a place like a new one.
    for (auto startable : downloadList.startable())
        if (startable == *id)
        {
            downloadList.started (*id);
            publishDownloads();
            return transfer->resume();
        }
    startWaitingTransfers();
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
    listedEnded (listed (product), DownloadState::cancelled);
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
