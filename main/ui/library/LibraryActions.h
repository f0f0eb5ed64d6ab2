#pragma once

#include "records/Grant.h"
#include "records/Product.h"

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
    std::function<void()> updateHub;
    /** Fetches every update the rows offer into one folder the user chooses. */
    std::function<void()> updateAll;
    /** The mascot laughs once (a hangman miss). */
    std::function<void()> laughBuddy;
};
} // namespace tsh
