#pragma once

#include <filesystem>

namespace tsh
{
/** Opens a file with its default application through the desktop's opener ("/usr/bin/xdg-open"); true when it accepted. Blocks.
 */
bool openWithDefaultApplication (const std::filesystem::path&);

/**
    Shows a file selected in the file manager (org.freedesktop.FileManager1.ShowItems on the
    session bus); where no file manager answers, opens the folder that holds it. Blocks.
*/
bool revealInFileManager (const std::filesystem::path&);
} // namespace tsh
