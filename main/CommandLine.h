#pragma once

#include "platform/threads/Failure.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tsh
{
/** What the program answers on the terminal instead of opening its window, and how it then ends. */
struct CommandLineAnswer
{
    std::string text;
    bool onStandardError = false;
    int exitStatus = 0;
};

/**
    "--help" and "--version" are answered on standard output with status 0, and anything else
    given is refused with the usage on standard error and status 2, as GNU tools do; all without
    a display or a window. No value: the program opens its window.
*/
std::optional<CommandLineAnswer> answerCommandLine (std::span<const std::string_view> arguments);

/**
    Why no window can be opened (no X display named, or the one named does not answer), told on
    standard error by `cannotOpenWindow` before the program ends with status 1. No value when a
    display answers.
*/
std::optional<Failure> missingDisplay();

/** The line for standard error that tells why no window can be opened. */
std::string cannotOpenWindow (const Failure&);
} // namespace tsh
