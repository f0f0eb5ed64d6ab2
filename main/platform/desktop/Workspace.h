#pragma once

#include <filesystem>
#include <string>

namespace tsh
{
/** The desktop's opener, for a hand-off that no desktop service took; the tests name a stand-in. */
struct WorkspaceTools
{
    std::string opener = "/usr/bin/xdg-open";
};

/**
    Hands a file to the desktop to open with its default application, and returns as soon as the
    desktop has taken it: the XDG desktop portal where one answers on the session bus, else the
    opener started apart from this program (taken once it started). What the application does
    then, how long it runs and how it ends, is the desktop's. True when the hand-off was taken.
    Blocks for at most the portal's time to answer.
*/
bool openWithDefaultApplication (const std::filesystem::path&, const WorkspaceTools& = {});

/**
    Shows a file selected in the file manager (org.freedesktop.FileManager1.ShowItems on the
    session bus); where no file manager answers, opens the folder that holds it, through the
    portal or else the opener, as openWithDefaultApplication does. True when the desktop took it.
*/
bool revealInFileManager (const std::filesystem::path&, const WorkspaceTools& = {});
} // namespace tsh
