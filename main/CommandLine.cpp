/*
 * Looks for two fixed options and returns the text to print, or no value. It does no output
 * itself, so the caller prints and ends, or goes on.
 */
#include "CommandLine.h"
#include "BuildSettings.h"

#include <algorithm>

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
        // Compares whole arguments, at any position: "--help=all" does not match "--help".
        return std::find (arguments.begin(), arguments.end(), option) != arguments.end();
    }
} // namespace

std::optional<std::string> answerCommandLine (std::span<const std::string_view> arguments)
{
    // Help is tested first, so "--version --help" gives the usage text.
    if (given (arguments, "--help"))
        return std::string (usage);
    if (given (arguments, "--version"))
        return "tindle-sounds-hub " + std::string (build::hubVersion) + "\n";
    return std::nullopt;
}
} // namespace tsh
