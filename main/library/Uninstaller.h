#pragma once

#include <juce_events/juce_events.h>

#include "platform/desktop/Trash.h"
#include "platform/threads/Failure.h"
#include "platform/threads/MessageThread.h"
#include "platform/threads/Published.h"
#include "records/Product.h"

#include <chrono>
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

/** Moves bundles to the Trash in one call: what went with its record, and the system's error text. Blocks until the Trash
 * answers. */
using TrashBundles = std::function<TrashOutcome (const std::vector<std::filesystem::path>&)>;

/** How long an uninstall can be taken back, and the clock and timer it is measured by. */
struct UndoTimer
{
    using Clock = std::chrono::steady_clock;
    /** Runs a function after a delay on the message thread. */
    using Later = std::function<void (std::chrono::milliseconds, std::function<void()>)>;

    static constexpr std::chrono::seconds offered{60};

    std::function<Clock::time_point()> now = &Clock::now;
    /** None: the uninstaller's own timer on the message loop, which stops when the uninstaller goes. */
    Later later;
};

namespace UninstallMessages
{
    /** "<name> was put back from the Trash." */
    std::string putBack (const std::string& name);
    /** "<name> was not put back at <places>: something else is there now. Nothing was replaced; the bundle stays in the Trash."
     */
    std::string placesTaken (const std::string& name, const std::vector<std::filesystem::path>& places);
    /** "<name> was not put back at <place>: <reason>." */
    std::string refused (const std::string& name, const std::filesystem::path& place, const Failure& reason);
} // namespace UninstallMessages

/**
    Removes a product by moving the bundles the scan proved to be its own to the Trash, and tells
    the user the outcome, judged only by a fresh scan. Owned by the library model, whose `message`,
    `uninstalling`, `undoAvailable` and scan it uses. Message thread only; blocks while the Trash works.

    A product that went is offered back for a minute, as long as the message line still tells its
    uninstall: undo() puts its bundles back from the Trash where they were, replacing nothing.
*/
class Uninstaller
{
public:
    Uninstaller (LibraryState&, TrashBundles, std::vector<std::filesystem::path> installRoots, UndoTimer);

    /**
        One uninstall at a time: a call while one runs does nothing. When the product is still
        installed afterwards, the alert names the system's error text, if any, and the bundles left.
    */
    void uninstall (const Product&, const AlertPresenter&);

    /**
        Puts the bundles of the last uninstall back where they were, then scans again; the message
        line tells which could not go back (a place taken meanwhile, a record that is not the one
        the Trash wrote). Does nothing once the offer is gone. Offered once: the offer ends here.
    */
    void undo();

    /** The alert's text: the error text and an empty line, when there is one, then one path per line. */
    static std::string alertText (const std::optional<Failure>& error, const std::vector<std::filesystem::path>& stillThere);

private:
    /** Without proven bundles nothing is moved; the message says why. */
    void refuse (const Product&);
    void offerUndo (const Product&, std::vector<TrashRecord>);
    void withdrawUndo();
    /** Ends the offer once its minute is over; else looks again when it should be. */
    void lookAgainAfter (std::chrono::milliseconds, long serial);
    void checkOffer (long serial);

    struct Offer
    {
        Product product;
        std::vector<TrashRecord> records;
        UndoTimer::Clock::time_point until;
        std::string message; // the line that tells the uninstall; another line ends the offer
        long serial = 0;
    };

    LibraryState& library;
    TrashBundles trash;
    std::vector<std::filesystem::path> roots;
    UndoTimer timer;
    /** The program's timer for the offer: JUCE's, on the message loop; nothing is left pending at exit. */
    struct OfferTimer final : juce::Timer
    {
        std::function<void()> due;
        void timerCallback() override
        {
            stopTimer();
            if (due)
                due();
        }
    } offerTimer;
    std::optional<Offer> offer;
    long offers = 0;
    Observation messageObservation;
    LifetimeGuard lifetime;
};
} // namespace tsh
