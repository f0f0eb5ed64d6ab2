#include "Transfer.h"
#include "TransferProgress.h"
#include "platform/threads/MessageThread.h"
#include "records/HubRelease.h"
#include "site/SiteAddresses.h"

namespace tsh
{
namespace TransferMessages
{
    std::string unavailable (const std::string& product)
    {
        return "Download unavailable for " + product + ". Refresh the library to retry.";
    }

    std::string interrupted (const std::string& product)
    {
        return "Download interrupted for " + product + ". Try again from your library.";
    }

    std::string saved (const std::filesystem::path& file)
    {
        return "Saved " + file.filename().string();
    }

    std::string skipped (const std::filesystem::path& file)
    {
        return "Skipped " + file.filename().string() + ": a file of that name is already in " + file.parent_path().string() + ".";
    }
} // namespace TransferMessages

namespace
{
    /** The same file, however the two paths are spelled. */
    std::filesystem::path standardised (const std::filesystem::path& file)
    {
        std::error_code ignored;
        auto absolute = std::filesystem::weakly_canonical (file, ignored);
        // On an error the canonical path is empty, and the path as given is normalised instead.
        return (absolute.empty() ? file : absolute).lexically_normal();
    }
} // namespace

Transfer::Transfer (TransferHost& host, Grant grant, bool runWhenDone, std::optional<EffectDownload> entry,
                    std::optional<std::filesystem::path> chosenFolder)
    : hub (host)
    , granted (std::move (grant))
    , run (runWhenDone)
    , effect (std::move (entry))
    , folder (std::move (chosenFolder))
{
}

Transfer::~Transfer()
{
    task.reset(); // the download stops writing before its file goes
    dropPartial();
}

void Transfer::dropPartial()
{
    std::error_code ignored;
    if (auto partial = std::exchange (kept, std::nullopt))
        std::filesystem::remove (partial->file, ignored);
}

bool Transfer::active() const
{
    auto& running = hub.transfers();
    auto found = running.find (granted.product);
    // The pointer is compared as well as the product, so a transfer whose place was taken by a
    // newer one for the same product is no longer active.
    return found != running.end() && found->second.get() == this;
}

bool Transfer::accepts (const Url& url) const
{
    // The hub's own release may come only from the exact granted address, so a redirect elsewhere
    // is refused. Other products may move between shop and delivery addresses.
    if (granted.product == HubRelease::transferID)
        return url == granted.url;
    return shop (url) || delivery (url);
}

void Transfer::start()
{
    assertMessageThread();
    hub.setDownloadStatus (granted.product, TransferMessages::requesting);
    request();
}

void Transfer::resume()
{
    assertMessageThread();
    tries = 0;
    start();
}

void Transfer::request()
{
    task.reset();
    auto download = hub.download (granted.url, *this, kept);
    if (active())
        task = std::move (download);
    else if (download != nullptr)
        download->cancel();
}

void Transfer::cancel()
{
    assertMessageThread();
    auto self = shared_from_this(); // finishing drops the controller's hold on this transfer
    finish (TransferMessages::cancelled);
    if (auto sheet = std::move (panel))
        sheet->dismiss();
    if (task != nullptr)
        task->cancel();
    dropPartial();
}

void Transfer::willRedirect (const Url& next, std::function<void (bool)> answer)
{
    answer (active() && accepts (next));
}

bool Transfer::acceptableAnswer (const DownloadResponse& response) const
{
    if (! active() || ! response.url || ! accepts (*response.url))
        return false;
    if (response.status < 200 || response.status > 299)
        return false;
    // A success status is not enough: a web page or a JSON answer is refused too, so that it is
    // not saved as if it were the product.
    return response.mimeType != "text/html" && response.mimeType != "application/json";
}

std::string Transfer::proposedName (const DownloadResponse& response) const
{
    if (effect)
        return effect->archive;
    // Only the last component: a server's name never chooses a folder.
    auto name = response.suggestedFilename;
    // "a/b/x.zip" gives "x.zip". Without a slash, npos + 1 wraps to 0 and the whole name is kept.
    return name.substr (name.find_last_of ('/') + 1);
}

void Transfer::decideDestination (const DownloadResponse& response,
                                  std::function<void (std::optional<std::filesystem::path>)> answer)
{
    auto self = shared_from_this();
    if (! acceptableAnswer (response) || ! continuesKeptFile (response))
    {
        finish (TransferMessages::unavailable (granted.product), Ending::failed);
        return answer (std::nullopt);
    }
    expectedLength = response.expectedLength;
    if (destination)
    {
        // A new try goes where the first one went, without asking again.
        observing = true;
        return answer (destination);
    }
    // Weak, not the guard: the queue still needs its answer when the transfer is gone.
    std::weak_ptr<Transfer> weak = self;
    asking = true;
    hub.requestDestination (
        [weak, name = proposedName (response), answer = std::move (answer), &host = hub]() mutable
        {
            auto transfer = weak.lock();
            if (transfer == nullptr || ! transfer->active())
            {
                answer (std::nullopt);
                return host.destinationChosen();
            }
            transfer->showSheet (name, std::move (answer));
        });
}

void Transfer::showSheet (const std::string& name, std::function<void (std::optional<std::filesystem::path>)> answer)
{
    // The folder was chosen once for several downloads: no sheet, the proposed name in it.
    if (folder)
        return sheetClosed (*folder / name, std::move (answer));
    // Weak, not the guard: the download and the queue still need their answers when the transfer is gone.
    std::weak_ptr<Transfer> weak = shared_from_this();
    panel =
        hub.showSaveSheet (name,
                           [weak, answer = std::move (answer), &host = hub] (std::optional<std::filesystem::path> chosen) mutable
                           {
                               if (auto transfer = weak.lock())
                                   return transfer->sheetClosed (std::move (chosen), std::move (answer));
                               answer (std::nullopt);
                               host.destinationChosen();
                           });
}

void Transfer::sheetClosed (std::optional<std::filesystem::path> chosen,
                            std::function<void (std::optional<std::filesystem::path>)> answer)
{
    auto self = shared_from_this();
    panel.reset();
    asking = false;
    if (! chosen || ! active())
    {
        finish (TransferMessages::cancelled);
        answer (std::nullopt);
        return hub.destinationChosen();
    }
    if (destinationTaken (*chosen))
    {
        finish (folder ? TransferMessages::skipped (*chosen) : TransferMessages::newFilename);
        answer (std::nullopt);
        return hub.destinationChosen();
    }
    destination = *chosen;
    hub.setDownloadStatus (granted.product, TransferMessages::started);
    observing = true;
    progressed (0, std::nullopt);
    answer (destination);
    hub.destinationChosen();
    // Broken off while the user chose: now there is somewhere to continue into.
    if (std::exchange (brokeEarly, false))
        brokeOff();
}

bool Transfer::continuesKeptFile (const DownloadResponse& response) const
{
    // Asked for the rest: a part of the file that does not start where the kept bytes end is refused.
    if (! kept || kept->bytes == 0 || kept->validator.empty() || response.status != 206)
        return true;
    return response.continuesAt (kept->bytes);
}

bool Transfer::destinationTaken (const std::filesystem::path& chosen) const
{
    std::error_code ignored;
    // symlink_status does not follow links, so a link whose target is missing still counts as
    // taken.
    if (std::filesystem::exists (std::filesystem::symlink_status (chosen, ignored)))
        return true;
    auto wanted = standardised (chosen);
    for (const auto& [product, other] : hub.transfers())
        if (other.get() != this && other->file() && standardised (*other->file()) == wanted)
            return true;
    return false;
}

void Transfer::progressed (std::int64_t completed, std::optional<std::int64_t> expected)
{
    if (! observing || ! active())
        return;
    auto total = expected.value_or (expectedLength.value_or (0));
    hub.transferProgressed (*this, completed, total > 0 ? std::optional<std::int64_t> (total) : std::nullopt);
    auto text = progressText (completed, total);
    auto& statuses = hub.downloadStatus();
    if (auto current = statuses.find (granted.product); current == statuses.end() || current->second != text)
        hub.setDownloadStatus (granted.product, text);
}

void Transfer::finished()
{
    if (! active() || ! destination)
        return;
    auto self = shared_from_this();
    auto file = *destination;
    kept.reset(); // the hidden file took the destination's name
    finish (TransferMessages::saved (file));
    hub.completed (file, effect, run);
}

void Transfer::failed (const Failure&)
{
    auto self = shared_from_this();
    finish (TransferMessages::interrupted (granted.product), Ending::failed);
}

void Transfer::interrupted (const Failure&, std::optional<KeptPartial> partial)
{
    auto self = shared_from_this();
    if (kept && (! partial || partial->file != kept->file))
        dropPartial();
    kept = std::move (partial);
    if (! active())
        return dropPartial();
    // While the user chooses where the file goes, the new try waits for the choice.
    if (! destination && asking)
    {
        brokeEarly = true;
        return;
    }
    brokeOff();
}

void Transfer::brokeOff()
{
    auto self = shared_from_this();
    const auto& pauses = hub.retryPauses();
    if (tries >= pauses.size())
        return stopTrying();
    observing = false;
    hub.setDownloadStatus (granted.product, TransferMessages::reconnecting);
    std::weak_ptr<Transfer> weak = self;
    hub.after (pauses[tries++],
               [weak]
               {
                   if (auto transfer = weak.lock(); transfer != nullptr && transfer->active())
                       transfer->request();
               });
}

void Transfer::stopTrying()
{
    // The Hub's own installer has no row to resume it from.
    if (granted.product == HubRelease::transferID || ! destination)
        return finish (TransferMessages::interrupted (granted.product), Ending::failed);
    auto self = shared_from_this();
    observing = false;
    task.reset();
    hub.transfers().erase (granted.product);
    hub.setDownloadStatus (granted.product, std::nullopt);
    hub.transferFailed (TransferMessages::interrupted (granted.product));
    hub.keepInterrupted (self);
    hub.transferEnded (*this, TransferMessages::interrupted (granted.product), true);
}

void Transfer::finish (const std::string& message, Ending ending)
{
    if (! active())
        return;
    observing = false;
    hub.transfers().erase (granted.product);
    hub.setDownloadStatus (granted.product, std::nullopt);
    if (ending == Ending::failed)
        hub.transferFailed (message);
    else
        hub.showMessage (message);
    dropPartial();
    hub.transferEnded (*this, message, false);
}
} // namespace tsh
