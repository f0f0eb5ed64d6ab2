#pragma once

#include "platform/threads/Failure.h"
#include "platform/threads/MessageThread.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tsh
{
/** What the desktop's chooser is asked for. */
struct PortalQuestion
{
    enum class Kind
    {
        saveFile,
        openFile,
        /** One folder, through OpenFile with "directory" (portal version 3 and later). */
        chooseFolder
    };

    Kind kind = Kind::saveFile;
    std::string title;
    /** The window the chooser is modal to, as the portal names it ("x11:<XID in hex>"); empty for none. */
    std::string parentWindow;
    /** Where the chooser starts. */
    std::filesystem::path folder;
    /** The file name it proposes, when saving. */
    std::string proposedName;
    /** When opening: the only files it offers ("*.pkg"), with the filter's name; none offers all. */
    std::optional<std::pair<std::string, std::string>> filter;
};

/** How the desktop's chooser answered. */
struct PortalAnswer
{
    enum class Outcome
    {
        chosen,
        cancelled,
        /** No portal, a refused call, an answer that is not a local file: the caller uses its own chooser. */
        unavailable
    };

    Outcome outcome = Outcome::unavailable;
    std::filesystem::path file;
    /** Why a portal that is there gave no choice; no value when there is none to ask, or it answered. */
    std::optional<Failure> failure;
};

/**
    One question to the desktop's file chooser through the XDG desktop portal on the session bus.
    The bus is spoken to on a thread of its own, so nothing on the message thread waits; the one
    answer comes on the message thread, and only while this lives. Going before the answer closes
    the chooser the portal shows.
*/
class FileChooserPortal
{
public:
    using Answered = std::function<void (PortalAnswer)>;

    FileChooserPortal (PortalQuestion, Answered);
    ~FileChooserPortal();

    FileChooserPortal (const FileChooserPortal&) = delete;
    FileChooserPortal& operator= (const FileChooserPortal&) = delete;

private:
    struct Worker;
    std::unique_ptr<Worker> worker;
    LifetimeGuard lifetime;
};
} // namespace tsh
