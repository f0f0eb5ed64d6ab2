#pragma once

#include "platform/threads/Failure.h"
#include "records/Product.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tsh
{
class LibraryState;

/** Shows an alert with a title and an informative text on the main window; the model has no GUI of its own. */
using AlertPresenter = std::function<void (const std::string& title, const std::string& text)>;

/** Moves bundles to the Trash in one call; the system's error text, or no value. Blocks until the Trash answers. */
using TrashBundles = std::function<std::optional<Failure> (const std::vector<std::filesystem::path>&)>;

/**
    Removes a product by moving the bundles the scan proved to be its own to the Trash, and tells
    the user the outcome, judged only by a fresh scan. Owned by the library model, whose `message`,
    `uninstalling` and scan it uses. Message thread only; blocks while the Trash works.
*/
class Uninstaller
{
public:
    Uninstaller (LibraryState&, TrashBundles);

    /**
        One uninstall at a time: a call while one runs does nothing. When the product is still
        installed afterwards, the alert names the system's error text, if any, and the bundles left.
    */
    void uninstall (const Product&, const AlertPresenter&);

    /** The alert's text: the error text and an empty line, when there is one, then one path per line. */
    static std::string alertText (const std::optional<Failure>& error, const std::vector<std::filesystem::path>& stillThere);

private:
    /** Without proven bundles nothing is moved; the message says why. */
    void refuse (const Product&);

    LibraryState& library;
    TrashBundles trash;
};
} // namespace tsh
