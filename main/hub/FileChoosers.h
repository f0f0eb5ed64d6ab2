#pragma once

#include "delivery/ChooserFolders.h"
#include "delivery/Transfer.h"
#include "platform/desktop/FileChooserPortal.h"
#include "platform/threads/MessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tsh
{
class FileSheet;
class SaveDestinationSheet;
class UserDefaults;

/**
    The file choosers the controller opens over the main window: the desktop's own, through the
    XDG portal, where one answers; else the program's themed sheets, to save or to open, with the
    user's places. Each starts in the folder last used for its purpose, else Downloads. Message thread only.
*/
class FileChoosers
{
public:
    FileChoosers (juce::Component& window, UserDefaults&);
    ~FileChoosers();

    FileChoosers (const FileChoosers&) = delete;
    FileChoosers& operator= (const FileChoosers&) = delete;

    using Closed = std::function<void (std::optional<std::filesystem::path>)>;

    /** Asks where to save a download under the proposed name; answers once, the file or none. */
    std::unique_ptr<SaveSheet> chooseSaveDestination (const std::string& proposedName, Closed);

    /** Asks for one local file with the extension; the action gets it, a cancel does nothing. */
    void choosePackage (const std::string& extension, std::function<void (const std::filesystem::path&)> action);

    /**
        Asks for one folder under the title, starting in the folder last used for saving; answers
        once, the folder or none. Choosing one remembers it for saving.
    */
    void chooseFolder (const std::string& title, Closed);

    /** The themed save sheet while one is shown. */
    SaveDestinationSheet* saveSheet() const { return saveSheetView.get(); }
    /** The themed sheet choosing a package while one is shown. */
    FileSheet* packageSheet() const { return packageSheetView.get(); }
    /** The themed folder sheet while one is shown. */
    FileSheet* folderSheet() const { return folderSheetView.get(); }
    /** Whether the desktop's chooser is being asked where to save. */
    bool askingPortalToSave() const { return savePortal != nullptr; }

    const ChooserFolders& folders() const { return startFolders; }

private:
    PortalQuestion question (PortalQuestion::Kind, const std::string& title, const std::filesystem::path& folder) const;
    void showSaveSheet (const std::string& proposedName, const std::filesystem::path& folder);
    void showPackageSheet (const std::string& extension, const std::filesystem::path& folder);
    void saved (std::optional<std::filesystem::path>);
    void dismissSave (long serial);
    void packageChosen (const std::filesystem::path&);
    void showFolderSheet (const std::string& title, const std::filesystem::path& folder);
    void folderChosen (std::optional<std::filesystem::path>);
    static void logFallback (const PortalAnswer&);

    juce::Component& window;
    ChooserFolders startFolders;

    long saveSerial = 0; // tells the question a handle dismisses from a later one
    Closed saveClosed;
    std::unique_ptr<FileChooserPortal> savePortal;
    std::unique_ptr<SaveDestinationSheet> saveSheetView;

    std::function<void (const std::filesystem::path&)> packageAction;
    std::unique_ptr<FileChooserPortal> packagePortal;
    std::unique_ptr<FileSheet> packageSheetView;

    Closed folderClosed;
    std::unique_ptr<FileChooserPortal> folderPortal;
    std::unique_ptr<FileSheet> folderSheetView;

    LifetimeGuard lifetime;
};
} // namespace tsh
