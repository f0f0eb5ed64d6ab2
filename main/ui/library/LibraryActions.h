#pragma once

#include "records/Grant.h"
#include "records/Product.h"

#include <filesystem>
#include <functional>

namespace tsh
{
/** What the library view may ask of the controller; it does nothing else itself. */
struct LibraryActions
{
    std::function<void (bool createAccount)> login;
    std::function<void()> logout;
    std::function<void()> refresh;
    std::function<void()> installer;
    std::function<void (const Product&)> uninstall;
    /** Puts the last uninstalled product back from the Trash. */
    std::function<void()> undoUninstall;
    std::function<void (const Grant&, bool runInstaller)> fetch;
    /** Continues the product's download that broke off. */
    std::function<void (const std::string& product)> resume;
    /** Ends the product's download, running, waiting or interrupted. */
    std::function<void (const std::string& product)> cancelDownload;
    std::function<void()> cancelAllDownloads;
    /** Shows a saved file in the file manager. */
    std::function<void (const std::filesystem::path&)> revealDownload;
    std::function<void()> updateHub;
    /** Fetches every update the rows offer into one folder the user chooses. */
    std::function<void()> updateAll;
    /** The mascot laughs once (a hangman miss). */
    std::function<void()> laughBuddy;
};
} // namespace tsh
