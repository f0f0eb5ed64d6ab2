#pragma once

#include "EnvironmentChange.h"
#include "PrivateSessionBus.h"

#include <optional>
#include <string>

namespace tsh::test
{
/**
    A virtual X screen of the test's own (Xvfb, no window manager), named by DISPLAY while this
    lives, for this process and the programs it starts; the display before is given back after.
    For model tests that speak to the X server themselves; no window of JUCE's opens on it.
*/
class PrivateScreen
{
public:
    PrivateScreen();

    PrivateScreen (const PrivateScreen&) = delete;
    PrivateScreen& operator= (const PrivateScreen&) = delete;

    const std::string& display() const { return name; }

private:
    std::optional<LineReadingProcess> server;
    std::string name;
    std::optional<EnvironmentChange> named; // goes first: the display before comes back, then the server ends
};
} // namespace tsh::test
