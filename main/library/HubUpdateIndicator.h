#pragma once

#include "LibraryState.h"

#include <string>

namespace tsh
{
/** The three looks of the Hub update indicator in the navigation row. */
enum class HubUpdateForm
{
    progress, // the Hub installer is downloading: "Hub update " and its status
    check,    // no newer Hub known: "Check for Hub update"
    update    // a newer Hub is known: "Update Hub " and its version
};

struct HubUpdateIndicatorState
{
    HubUpdateForm form = HubUpdateForm::check;
    std::string text;

    bool operator== (const HubUpdateIndicatorState&) const = default;
};

HubUpdateIndicatorState hubUpdateIndicator (const LibraryState&);

/**
    Whether the update button is lit (yellow on black) or plain (black on yellow) at a moment given
    in seconds since 1970: it alternates every two seconds, and stays plain when motion is reduced.
*/
bool updateButtonLit (double secondsSince1970, bool reduceMotion);

/** Milliseconds from the moment (seconds since 1970) until the update button's look next changes, a little past it. */
int millisecondsToNextPulse (double secondsSince1970);
} // namespace tsh
