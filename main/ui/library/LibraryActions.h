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
    std::function<void (const Grant&, bool runInstaller)> fetch;
    /** Continues the product's download that broke off. */
    std::function<void (const std::string& product)> resume;
    std::function<void()> updateHub;
    /** The mascot laughs once (a hangman miss). */
    std::function<void()> laughBuddy;
};
} // namespace tsh
