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
    auto transfer =
        std::make_shared<Transfer> (static_cast<TransferHost&> (*this), grant, run, std::move (plan->effect), std::move (folder));
    transferMap[grant.product] = transfer;
    transfer->start();
}

void Hub::cancelTransfers()
{
    auto running = transferMap; // cancelling removes each from the map
    for (auto& [product, transfer] : running)
        transfer->cancel();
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

std::unique_ptr<FileDownload> Hub::download (const Url& url, DownloadDelegate& delegate)
{
    return startSessionDownload (engine().dataStore(), url, environment.downloadTimeout, delegate);
}
} // namespace tsh
