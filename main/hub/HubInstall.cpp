// What happens to a package: the signature and policy checks, the hand-off to the installer, and
// what a finished download becomes.
#include "BuildSettings.h"
#include "Hub.h"
#include "delivery/InstallerCheck.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Folders.h"
#include "platform/threads/MessageThread.h"
#include "records/HubIssue.h"

#include <system_error>

namespace tsh
{
namespace
{
    // The notifications' titles; their text is the message line's.
    constexpr const char* downloadFinished = "Download finished";
    constexpr const char* installerOpened = "Installer opened";
    constexpr const char* downloadFailed = "Download failed";
} // namespace

void Hub::install (const std::filesystem::path& package, std::optional<std::uint64_t> entry)
{
    assertMessageThread();
    if (! isInstallerPackage (package))
        return listedEnded (entry, DownloadState::saved);
    // One installer at a time: several updates finishing together are handed over in turn.
    handOff ([this, package, entry] (std::function<void()> done) { checkAndOpen (package, entry, std::move (done)); });
}

void Hub::handOff (HandOff step)
{
    handOffs.push_back (std::move (step));
    if (! handingOff)
        nextHandOff();
}

void Hub::nextHandOff()
{
    if (handOffs.empty())
    {
        handingOff = false;
        return;
    }
    handingOff = true;
    auto step = std::move (handOffs.front());
    handOffs.pop_front();
    step ([this] { lifetime.post ([this] { nextHandOff(); }); });
}

void Hub::checkAndOpen (const std::filesystem::path& package, std::optional<std::uint64_t> entry, std::function<void()> done)
{
    library.message = InstallerMessages::checking;
    background.run (
        [this, package, entry, done]() -> std::function<void()>
        {
            if (auto failure = checkInstaller (package, build::installerSigner))
                return [this, entry, reason = failure->reason, done]
                {
                    library.message = "";
                    listedEnded (entry, DownloadState::failed, reason);
                    tellFailure (InstallerMessages::unavailableTitle, reason);
                    done();
                };
            if (! openWithDefaultApplication (package))
                return [this, entry, done]
                {
                    listedEnded (entry, DownloadState::failed, InstallerMessages::cannotOpen);
                    tellFailure (InstallerMessages::unavailableTitle, InstallerMessages::cannotOpen);
                    done();
                };
            return [this, entry, done]
            {
                listedEnded (entry, DownloadState::handedOff);
                tellEnd (installerOpened, InstallerMessages::handedOff);
                done();
            };
        });
}

void Hub::transferFailed (const std::string& message)
{
    assertMessageThread();
    tellEnd (downloadFailed, message);
}

void Hub::completed (const std::filesystem::path& file, const std::optional<EffectDownload>& effect, bool run)
{
    assertMessageThread();
    // The download list's entry that saved this file, while it is being checked.
    std::optional<std::uint64_t> entry;
    for (const auto& listedEntry : downloadList.entries())
        if (listedEntry.state == DownloadState::verifying && listedEntry.file == file)
            entry = listedEntry.id;
    if (! effect)
    {
        if (run && isInstallerPackage (file))
            return install (file, entry); // told when the installer has it
        listedEnded (entry, DownloadState::saved);
        tellEnd (downloadFinished, TransferMessages::saved (file));
        if (! run)
            return; // the file stays where the user saved it
        background.run (
            [file]() -> std::function<void()>
            {
                revealInFileManager (file);
                return [] {};
            });
        return;
    }

    background.run (
        [this, file, release = *effect, run, entry]() -> std::function<void()>
        {
            try
            {
                auto package = release.unpack (file);
                if (run)
                    return [this, package, entry] { install (package, entry); };
                removeFolderQuietly (package.parent_path());
                return [this, file, entry]
                {
                    listedEnded (entry, DownloadState::saved);
                    tellEnd (downloadFinished, InstallerMessages::verified (file));
                };
            }
            // What unpacking is defined to throw (README, "Errors"); anything else is not caught.
            catch (const HubIssue& issue)
            {
                return [this, entry, text = issue.message()]
                {
                    listedEnded (entry, DownloadState::failed, text);
                    tellFailure (InstallerMessages::verificationFailedTitle, text);
                };
            }
            catch (const std::system_error& failure) // a read, folder or launch error, passed on unchanged
            {
                return [this, entry, text = std::string (failure.what())]
                {
                    listedEnded (entry, DownloadState::failed, text);
                    tellFailure (InstallerMessages::verificationFailedTitle, text);
                };
            }
        });
}
} // namespace tsh
