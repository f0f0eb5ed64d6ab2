#pragma once

#include <string>
#include <sys/types.h>

namespace tsh::test
{
/**
    A virtual screen of its own (Xvfb) with a real window manager (openbox) on it, made the
    process's DISPLAY. Build it before anything of JUCE's opens the display (a theme, a window).
    Both programs end with the test process: JUCE keeps its connection to the screen until exit.
*/
class PrivateDesktop
{
public:
    /** A screen of the given size ("WIDTHxHEIGHT"), at 24 bits. */
    explicit PrivateDesktop (const std::string& size = "1280x900");

    PrivateDesktop (const PrivateDesktop&) = delete;
    PrivateDesktop& operator= (const PrivateDesktop&) = delete;

    /** Empty when the screen and its window manager run; else what went wrong. */
    const std::string& problem() const { return failure; }
    const std::string& display() const { return name; }

private:
    std::string failure, name;
};
} // namespace tsh::test
