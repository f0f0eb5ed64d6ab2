#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace tsh::bench
{
/**
    Watches the X screen from outside a program, as the X server sees it: when a top-level window
    of a given process is mapped, and when every pixel of it has been drawn by the program at least
    once. The drawing is read from the requests the server receives (RECORD extension): the image
    requests (PutImage, MIT-SHM's ShmPutImage) by which JUCE's software renderer puts a window on
    the screen. The server's own copies when a window is mapped or moved do not count. The program
    under watch does nothing for it. Open the watch before starting the program.
*/
class PaintWatch
{
public:
    using Clock = std::chrono::steady_clock;

    /** Connects to DISPLAY; problem() says why when that or an extension it needs is missing. */
    PaintWatch();
    ~PaintWatch();

    PaintWatch (const PaintWatch&) = delete;
    PaintWatch& operator= (const PaintWatch&) = delete;

    const char* problem() const { return failure; }

    struct Times
    {
        std::optional<Clock::time_point> mapped;
        std::optional<Clock::time_point> painted;
    };

    /**
        Reads the screen until a window of the process (by its _NET_WM_PID) is mapped and wholly
        drawn, or the deadline passes. Windows that override the window manager (menus, tooltips)
        are not the program's window; a window unmapped before it is drawn is forgotten.
    */
    Times waitForWindowOf (pid_t process, Clock::time_point deadline);

    struct State;

private:
    std::unique_ptr<State> state;
    const char* failure = nullptr;
};
} // namespace tsh::bench
