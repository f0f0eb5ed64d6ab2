// Downloads: which grants start a transfer, and what the controller gives the transfers it owns.
#include "Hub.h"
#include "delivery/FetchPlan.h"
#include "delivery/SessionDownload.h"
#include "platform/desktop/UserFolders.h"
#include "platform/threads/MessageThread.h"
#include "ui/sheets/SaveDestinationSheet.h"

namespace tsh
{
namespace
{
    /** The transfer's hold on the sheet: it can dismiss the sheet while it is shown, nothing more. */
    class SaveSheetHandle final : public SaveSheet
    {
    public:
        explicit SaveSheetHandle (SaveDestinationSheet& shown)
            : sheet (&shown)
        {
        }
        void dismiss() override
        {
            if (sheet != nullptr)
                sheet->dismiss();
        }

    private:
        juce::Component::SafePointer<SaveDestinationSheet> sheet; // the sheet may close first; nothing is posted through it
    };
} // namespace

void Hub::fetch (const Grant& grant, bool run)
{
    assertMessageThread();
    if (clearingAccount || transferMap.contains (grant.product))
        return;
    auto plan = planFetch (grant, library.session.get(), EffectDownload::catalogue());
    if (! plan)
        return;
    auto transfer = std::make_shared<Transfer> (static_cast<TransferHost&> (*this), grant, run, std::move (plan->effect));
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
    auto whenClosed = [this, closed = std::move (closed)] (std::optional<std::filesystem::path> chosen)
    {
        // The sheet may be closing from one of its own buttons: it is released on a later turn.
        deleteOnLaterTurn (std::move (saveSheetView));
        closed (std::move (chosen));
    };
    saveSheetView = std::make_unique<SaveDestinationSheet> (*mainWindow, downloadsFolder(), proposedName, std::move (whenClosed));
    saveSheetView->begin();
    return std::make_unique<SaveSheetHandle> (*saveSheetView);
}

std::unique_ptr<FileDownload> Hub::download (const Url& url, DownloadDelegate& delegate)
{
    return startSessionDownload (engine().dataStore(), url, environment.downloadTimeout, delegate);
}
} // namespace tsh
