/*
 * Asks for a save destination, a package or a folder, first through the desktop's portal and, when
 * that brings neither a choice nor a cancel, through a sheet of the program's own. The three flows
 * share one shape: a choose method stores the callback and opens the portal, and the answer of
 * portal or sheet ends in saved, packageChosen or folderChosen. Those remember the place in
 * startFolders before they call the callback. Saving and choosing a folder share one remembered
 * place; packages have their own. Only the save question can be withdrawn by its asker, through a
 * handle tied to that question's serial.
 */
#include "FileChoosers.h"
#include "platform/desktop/UserPlaces.h"
#include "platform/threads/MessageThread.h"
#include "ui/sheets/FileSheet.h"
#include "ui/sheets/SaveDestinationSheet.h"

namespace tsh
{
namespace
{
    /** The transfer's hold on its question: it can dismiss it while it is asked, nothing more. */
    class SaveQuestion final : public SaveSheet
    {
    public:
        // The function must not be empty: dismiss calls it unchecked, and an empty std::function
        // throws when called.
        explicit SaveQuestion (std::function<void()> dismissing)
            : dismissQuestion (std::move (dismissing))
        {
        }
        void dismiss() override { dismissQuestion(); }

    private:
        std::function<void()> dismissQuestion;
    };

    /** The portal's name for the window on X11: "x11:" and the X window's id in hex. */
    std::string parentWindowName (juce::Component& window)
    {
        // A component has a peer only while it is on the desktop; without one the name stays empty
        // and the question names no parent window.
        auto* peer = window.getPeer();
        if (peer == nullptr || peer->getNativeHandle() == nullptr)
            return {};
        // On X11 JUCE's native handle is the window's id carried in a pointer type, so it is
        // converted to a number and never dereferenced. Id 60817415, for example, gives
        // "x11:3a00007".
        const auto id = reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle());
        return "x11:" + juce::String::toHexString (static_cast<juce::int64> (id)).toStdString();
    }
} // namespace

// Opens nothing yet. The window is kept by reference and must outlive this object, as each
// question and sheet is made over it.
FileChoosers::FileChoosers (juce::Component& mainWindow, UserDefaults& defaults)
    : window (mainWindow)
    , startFolders (defaults)
{
}

// The resets run in the body, before any member is destroyed, so a portal or sheet that is going
// away still finds startFolders, the callbacks and the lifetime guard in place.
FileChoosers::~FileChoosers()
{
    // A chooser still shown is closed without an answer: nobody waits for it any more.
    savePortal.reset();
    packagePortal.reset();
    folderPortal.reset();
    saveSheetView.reset();
    packageSheetView.reset();
    folderSheetView.reset();
}

// Fills what all three questions have in common; the save flow adds the proposed name and the
// package flow its filter.
PortalQuestion FileChoosers::question (PortalQuestion::Kind kind, const std::string& title,
                                       const std::filesystem::path& folder) const
{
    PortalQuestion asked;
    asked.kind = kind;
    asked.title = title;
    asked.parentWindow = parentWindowName (window);
    asked.folder = folder;
    return asked;
}

std::unique_ptr<SaveSheet> FileChoosers::chooseSaveDestination (const std::string& proposedName, Closed closed)
{
    // Gives this question its own number, 1 for the first, which its handle carries to
    // dismissSave.
    const auto serial = ++saveSerial;
    saveClosed = std::move (closed);
    // Read once and captured below, so that a fallback sheet opens in the same folder as the
    // portal was given.
    const auto folder = startFolders.startFolder (ChooserPurpose::saving);
    auto asked = question (PortalQuestion::Kind::saveFile, "Save", folder);
    asked.proposedName = proposedName;
    savePortal = std::make_unique<FileChooserPortal> (std::move (asked),
                                                      [this, proposedName, folder] (PortalAnswer answer)
                                                      {
                                                          // Released before the answer is passed on, so
                                                          // askingPortalToSave() is already false when the
                                                          // callback runs.
                                                          savePortal.reset();
                                                          if (answer.outcome == PortalAnswer::Outcome::chosen)
                                                              return saved (answer.file);
                                                          if (answer.outcome == PortalAnswer::Outcome::cancelled)
                                                              return saved (std::nullopt);
                                                          logFallback (answer);
                                                          showSaveSheet (proposedName, folder);
                                                      });
    // The caller owns the handle and may keep it longer than this object lives, which is why its
    // call goes through the lifetime guard.
    return std::make_unique<SaveQuestion> (lifetime.wrap ([this, serial] { dismissSave (serial); }));
}

void FileChoosers::showSaveSheet (const std::string& proposedName, const std::filesystem::path& folder)
{
    auto whenClosed = [this] (std::optional<std::filesystem::path> chosen)
    {
        // The sheet may be closing from one of its own buttons: it is released on a later turn.
        deleteOnLaterTurn (std::move (saveSheetView));
        // Comes after the view is given up: a callback that asks again at once puts its new sheet
        // in an empty place.
        saved (std::move (chosen));
    };
    saveSheetView = std::make_unique<SaveDestinationSheet> (window, folder, proposedName, std::move (whenClosed), userPlaces());
    // Begun only once the member holds the sheet, since whenClosed takes the sheet from there.
    saveSheetView->begin();
}

void FileChoosers::saved (std::optional<std::filesystem::path> chosen)
{
    // A cancel leaves the remembered folder as it was.
    if (chosen)
        startFolders.chosen (ChooserPurpose::saving, *chosen);
    // The callback is taken out before it is called. It therefore runs at most once, and it may
    // start another save question without having its new callback cleared afterwards.
    if (auto closed = std::exchange (saveClosed, nullptr))
        closed (std::move (chosen));
}

void FileChoosers::dismissSave (long serial)
{
    // A handle from an earlier question does nothing: with serial 1 in the handle and saveSerial
    // at 2, the second question stays open.
    if (serial != saveSerial)
        return;
    if (saveSheetView != nullptr)
        return saveSheetView->dismiss();
    // The portal is dropped here, so the answer "none" is given directly. With neither sheet nor
    // portal there is no open question left to end.
    if (savePortal != nullptr)
    {
        savePortal.reset();
        saved (std::nullopt);
    }
}

void FileChoosers::choosePackage (const std::string& extension, std::function<void (const std::filesystem::path&)> action)
{
    packageAction = std::move (action);
    const auto folder = startFolders.startFolder (ChooserPurpose::choosingPackage);
    auto asked = question (PortalQuestion::Kind::openFile, "Install package", folder);
    // A label and a pattern: "pkg" gives "Packages (*.pkg)" and "*.pkg".
    asked.filter = std::pair<std::string, std::string>{"Packages (*." + extension + ")", "*." + extension};
    packagePortal = std::make_unique<FileChooserPortal> (std::move (asked),
                                                         [this, extension, folder] (PortalAnswer answer)
                                                         {
                                                             packagePortal.reset();
                                                             if (answer.outcome == PortalAnswer::Outcome::chosen)
                                                                 return packageChosen (answer.file);
                                                             if (answer.outcome == PortalAnswer::Outcome::cancelled)
                                                                 return;
                                                             logFallback (answer);
                                                             showPackageSheet (extension, folder);
                                                         });
}

void FileChoosers::showPackageSheet (const std::string& extension, const std::filesystem::path& folder)
{
    auto whenClosed = [this] (std::optional<std::filesystem::path> chosen)
    {
        // The sheet may be closing from one of its own buttons: it is released on a later turn.
        deleteOnLaterTurn (std::move (packageSheetView));
        // Cancelling gives no file and does nothing.
        if (chosen)
            packageChosen (*chosen);
    };
    packageSheetView = std::make_unique<FileSheet> (
        window,
        FileQuestion{.mode = FileQuestion::Mode::open, .title = "Install package", .folder = folder, .pattern = "*." + extension},
        std::move (whenClosed), userPlaces());
    packageSheetView->begin();
}

void FileChoosers::packageChosen (const std::filesystem::path& file)
{
    std::error_code error;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    // Such a path, or a folder, is neither remembered nor passed to the action.
    if (! std::filesystem::is_regular_file (file, error))
        return;
    startFolders.chosen (ChooserPurpose::choosingPackage, file);
    if (packageAction)
        packageAction (file);
}

void FileChoosers::chooseFolder (const std::string& title, Closed closed)
{
    folderClosed = std::move (closed);
    const auto folder = startFolders.startFolder (ChooserPurpose::saving);
    // Passes neither a name nor a filter, as a folder question has no use for them.
    folderPortal = std::make_unique<FileChooserPortal> (question (PortalQuestion::Kind::chooseFolder, title, folder),
                                                        [this, title, folder] (PortalAnswer answer)
                                                        {
                                                            folderPortal.reset();
                                                            if (answer.outcome == PortalAnswer::Outcome::chosen)
                                                                return folderChosen (answer.file);
                                                            if (answer.outcome == PortalAnswer::Outcome::cancelled)
                                                                return folderChosen (std::nullopt);
                                                            logFallback (answer);
                                                            showFolderSheet (title, folder);
                                                        });
}

void FileChoosers::showFolderSheet (const std::string& title, const std::filesystem::path& folder)
{
    auto whenClosed = [this] (std::optional<std::filesystem::path> chosen)
    {
        // The sheet may be closing from one of its own buttons: it is released on a later turn.
        deleteOnLaterTurn (std::move (folderSheetView));
        // The sheet's choice takes the same path as the portal's, so both get the directory check.
        folderChosen (std::move (chosen));
    };
    folderSheetView =
        std::make_unique<FileSheet> (window, FileQuestion{.mode = FileQuestion::Mode::folder, .title = title, .folder = folder},
                                     std::move (whenClosed), userPlaces());
    folderSheetView->begin();
}

void FileChoosers::folderChosen (std::optional<std::filesystem::path> chosen)
{
    std::error_code error;
    // A path that is not an existing directory is turned into "none". Unlike packageChosen, which
    // stays silent, the caller still gets its answer and can end its wait.
    if (chosen && ! std::filesystem::is_directory (*chosen, error))
        chosen.reset();
    // For /data/Sets this passes /data/Sets/file; passing /data/Sets itself would remember /data.
    if (chosen)
        startFolders.chosen (ChooserPurpose::saving, *chosen / "file"); // remembers the file's folder: this one
    // Emptied before the call, as in saved, so the callback can ask for another folder.
    if (auto closed = std::exchange (folderClosed, nullptr))
        closed (std::move (chosen));
}

// Reached only when the portal's outcome is neither chosen nor cancelled, just before the
// program's own sheet is shown.
void FileChoosers::logFallback (const PortalAnswer& answer)
{
    // Without a portal the themed chooser is simply the program's own; a portal that failed is worth a line.
    if (answer.failure)
        juce::Logger::writeToLog ("The desktop's file chooser did not answer (" +
                                  juce::String::fromUTF8 (answer.failure->reason.c_str()) + "); the program's own is shown.");
}
} // namespace tsh
