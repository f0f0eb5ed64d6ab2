#pragma once

#include <filesystem>

namespace tsh
{
/** What the desktop is asked to open for a local file. */
enum class PortalOpening
{
    /** The file itself, with its default application. */
    file,
    /** The folder that holds it, in the file manager. */
    folderOfFile
};

/**
    Asks the XDG desktop portal's OpenURI service on the session bus to open a local file or the
    folder that holds it (OpenFile or OpenDirectory, the file passed as a descriptor; OpenURI with
    its file URI where an older portal has no OpenFile). True once the portal took the request: its
    reply came. What is opened then, and how it ends, is the desktop's. False without a portal, or
    when it refused or did not answer in time. Blocks for at most that time.
*/
bool askPortalToOpen (const std::filesystem::path&, PortalOpening);
} // namespace tsh
