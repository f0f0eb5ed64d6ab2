/*
 * Decides whether the program should answer on the terminal and end instead of opening its window.
 * main() first passes the arguments to answerCommandLine, then asks missingDisplay, and prints a
 * failure through cannotOpenWindow. Nothing here prints or exits: the text goes back to the
 * caller, and an empty optional means carry on to the next step.
 */
#include "CommandLine.h"
#include "BuildSettings.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

namespace tsh
{
namespace
{
    constexpr std::string_view usage =
        "Usage: tindle-sounds-hub [--help | --version]\n"
        "Find, download, install, update and remove Tindle instruments, effects and applications.\n"
        "\n"
        "  --help     show this help and exit\n"
        "  --version  show the version and exit\n"
        "\n"
        "Without an option the program opens its window. Its settings are in\n"
        "$XDG_CONFIG_HOME/tindle-sounds-hub/settings.json; see tindle-sounds-hub(1).\n";

    bool given (std::span<const std::string_view> arguments, std::string_view option)
    {
        return std::find (arguments.begin(), arguments.end(), option) != arguments.end();
    }

    /** True when libX11 (which the window opens the display with, as here) reaches the display. */
    bool displayAnswers()
    {
        using OpenDisplay = void* (*)(const char*);
        using CloseDisplay = int (*) (void*);
        // A library that cannot be loaded counts as a display that does not answer.
        auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return false;
        auto open = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
        auto close = reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay"));
        // The null name makes XOpenDisplay read DISPLAY, the variable missingDisplay has just
        // checked. Both functions must be found before opening, since the connection is closed
        // again before the library is unloaded.
        auto* display = open != nullptr && close != nullptr ? open (nullptr) : nullptr;
        if (display != nullptr)
            close (display);
        ::dlclose (x11);
        return display != nullptr;
    }
} // namespace

std::optional<CommandLineAnswer> answerCommandLine (std::span<const std::string_view> arguments)
{
    // Found at any position and looked for first, so "--version --help" prints the help, and so
    // does "--other --help", with status 0.
    if (given (arguments, "--help"))
        return CommandLineAnswer{std::string (usage)};
    if (given (arguments, "--version"))
        return CommandLineAnswer{"tindle-sounds-hub " + std::string (build::hubVersion) + "\n"};
    if (! arguments.empty())
    {
        // Only the first argument is named: "-x file" reports the option '-x', "file -x" the
        // argument 'file'.
        const auto what = arguments.front().starts_with ("-") ? "unrecognized option" : "unexpected argument";
        return CommandLineAnswer{"tindle-sounds-hub: " + std::string (what) + " '" + std::string (arguments.front()) + "'\n" +
                                     std::string (usage),
                                 true, 2};
    }
    return std::nullopt;
}

std::optional<Failure> missingDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    // A variable set to the empty string counts as not set.
    if (display == nullptr || *display == '\0')
    {
        const auto* wayland = std::getenv ("WAYLAND_DISPLAY");
        if (wayland != nullptr && *wayland != '\0')
            return Failure{"WAYLAND_DISPLAY is set but DISPLAY is not; the program needs an X display (XWayland)"};
        return Failure{"no display (set DISPLAY or WAYLAND_DISPLAY)"};
    }
    if (! displayAnswers())
        return Failure{"the display DISPLAY=" + std::string (display) + " does not answer"};
    return std::nullopt;
}

std::string cannotOpenWindow (const Failure& failure)
{
    return "tindle-sounds-hub: cannot open a window: " + failure.reason + "\n";
}
} // namespace tsh
