#pragma once

#include "EffectDownload.h"
#include "platform/network/FileDownload.h"
#include "records/Grant.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tsh
{
class Transfer;

/** The running transfers by product id; a transfer is active while it is the one held under its product. */
using TransferMap = std::map<std::string, std::shared_ptr<Transfer>>;

/** A save sheet that is shown; dismissing it answers its request as if the user had cancelled. */
class SaveSheet
{
public:
    virtual ~SaveSheet() = default;
    virtual void dismiss() = 0;
};

/**
    What a transfer needs of the controller that owns it. Every function is called on the message
    thread and returns at once; none blocks.
*/
class TransferHost
{
public:
    virtual ~TransferHost() = default;

    virtual TransferMap& transfers() = 0;

    /** The status shown in the product's row; no value removes it. */
    virtual const std::map<std::string, std::string>& downloadStatus() const = 0;
    virtual void setDownloadStatus (const std::string& product, std::optional<std::string>) = 0;

    /** The library's one message line. */
    virtual void showMessage (const std::string&) = 0;
    /**
        A transfer ended without its file (interrupted, or the server had none to give): the
        message line too, and the desktop is told when the user is not looking at the window.
    */
    virtual void transferFailed (const std::string& message) = 0;

    /** The save-destination queue: requests run one at a time, each after the previous one was chosen. */
    virtual void requestDestination (std::function<void()>) = 0;
    virtual void destinationChosen() = 0;

    /** Shows the save sheet on the main window with a proposed name; answers the chosen file, or none. */
    virtual std::unique_ptr<SaveSheet> showSaveSheet (const std::string& proposedName,
                                                      std::function<void (std::optional<std::filesystem::path>)> closed) = 0;

    /**
        Starts downloading an address with the web session's cookies and the transfers' time-out;
        with a kept file, asks for the rest of it.
    */
    virtual std::unique_ptr<FileDownload> download (const Url&, DownloadDelegate&, std::optional<KeptPartial> resume) = 0;

    /** The pauses before each automatic new try of a broken-off transfer, growing; how many tries there are. */
    virtual const std::vector<std::chrono::milliseconds>& retryPauses() const = 0;

    /** Runs the function on the message thread after the pause, unless the controller is gone by then. */
    virtual void after (std::chrono::milliseconds, std::function<void()>) = 0;

    /**
        A transfer that broke off and stopped trying: the controller keeps it, with its hidden
        file, until it is resumed or discarded. It is no longer in transfers().
    */
    virtual void keepInterrupted (std::shared_ptr<Transfer>) = 0;

    /** Bytes written so far, for the download list; once the destination is known. */
    virtual void transferProgressed (const Transfer&, std::int64_t bytes, std::optional<std::int64_t> size) = 0;

    /** The transfer ended with this message; kept: it waits, with its hidden file, to be resumed. */
    virtual void transferEnded (const Transfer&, const std::string& message, bool kept) = 0;

    /** A transfer saved its file: verify, install or reveal it. */
    virtual void completed (const std::filesystem::path& file, const std::optional<EffectDownload>&, bool run) = 0;
};

/**
    One download of one granted file, from the request to the saved file. It accepts redirects only
    to the maker's hosts, refuses web pages and JSON where a file is expected, asks the controller's
    queue for the save sheet, shows its progress in the product's row and ends with one line in the
    message line. Lives on the message thread; everything arriving for it once it is no longer
    active is ignored.
*/
class Transfer final : private DownloadDelegate, public std::enable_shared_from_this<Transfer>
{
public:
    /**
        folder: the file goes into this folder under its proposed name, without a save sheet (a
        folder chosen once for several downloads); a file of that name there is skipped.
    */
    Transfer (TransferHost&, Grant, bool run, std::optional<EffectDownload>,
              std::optional<std::filesystem::path> folder = std::nullopt);
    ~Transfer() override;

    Transfer (const Transfer&) = delete;
    Transfer& operator= (const Transfer&) = delete;

    /** Shows "Requesting…" and starts the download. */
    void start();

    /** Abandons the transfer from any state with "Download cancelled."; the hidden file goes. */
    void cancel();

    /**
        Starts again, once the controller holds it in transfers() again: asks for the rest of the
        kept file, or for the whole file when nothing was kept, into the destination chosen before.
    */
    void resume();

    /** Whether an address may be requested or answer for this grant. */
    bool accepts (const Url&) const;

    const Grant& grant() const { return granted; }
    /** Whether the saved file is to be checked and installed, or opened. */
    bool runs() const { return run || effect.has_value(); }
    /** Where the file is being written, once the destination was accepted. */
    const std::optional<std::filesystem::path>& file() const { return destination; }
    /** The hidden file an interruption left, while there is one. */
    const std::optional<KeptPartial>& partial() const { return kept; }

private:
    // The download's questions and reports.
    void willRedirect (const Url& next, std::function<void (bool)> answer) override;
    void decideDestination (const DownloadResponse&, std::function<void (std::optional<std::filesystem::path>)> answer) override;
    void progressed (std::int64_t completed, std::optional<std::int64_t> expected) override;
    void finished() override;
    void failed (const Failure&) override;
    void interrupted (const Failure&, std::optional<KeptPartial>) override;

    bool active() const;
    bool acceptableAnswer (const DownloadResponse&) const;
    std::string proposedName (const DownloadResponse&) const;
    void showSheet (const std::string& name, std::function<void (std::optional<std::filesystem::path>)> answer);
    void sheetClosed (std::optional<std::filesystem::path> chosen,
                      std::function<void (std::optional<std::filesystem::path>)> answer);
    bool destinationTaken (const std::filesystem::path&) const;
    /** How a transfer ends: the user's doing or a file taken, or a fault the user did not see coming. */
    enum class Ending
    {
        told,
        failed,
    };
    void finish (const std::string& message, Ending = Ending::told);
    void request();
    void stopTrying();
    void brokeOff();
    bool continuesKeptFile (const DownloadResponse&) const;
    void dropPartial();

    TransferHost& hub;
    const Grant granted;
    const bool run;
    const std::optional<EffectDownload> effect;
    const std::optional<std::filesystem::path> folder;

    std::unique_ptr<FileDownload> task;
    std::optional<std::filesystem::path> destination;
    std::unique_ptr<SaveSheet> panel;
    std::optional<std::int64_t> expectedLength;
    bool observing = false;
    std::optional<KeptPartial> kept;
    size_t tries = 0;        // automatic new tries since the user last started it
    bool asking = false;     // the destination is asked for: queued, or its sheet shown
    bool brokeEarly = false; // the connection broke off while the destination was asked for
};

namespace TransferMessages
{
    inline constexpr const char* requesting = "Requesting\xe2\x80\xa6";
    inline constexpr const char* started = "0%";
    inline constexpr const char* newFilename = "Choose a new filename and try again.";
    inline constexpr const char* cancelled = "Download cancelled.";
    /** The row's status while a broken-off transfer waits to try again. */
    inline constexpr const char* reconnecting = "Reconnecting\xe2\x80\xa6";

    /** "Download unavailable for <id>. Refresh the library to retry." */
    std::string unavailable (const std::string& product);
    /** "Download interrupted for <id>. Try again from your library." */
    std::string interrupted (const std::string& product);
    /** "Saved " + the file's name. */
    std::string saved (const std::filesystem::path&);
    /** "Skipped <name>: a file of that name is already in <folder>." */
    std::string skipped (const std::filesystem::path&);
} // namespace TransferMessages
} // namespace tsh
