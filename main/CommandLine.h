#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tsh
{
/**
    "--help" and "--version" are answered on the terminal, as Linux programs do, without a display
    or a window: the text to write to standard output before ending with status 0. Any other
    command line starts the program (no value).
*/
std::optional<std::string> answerCommandLine (std::span<const std::string_view> arguments);
} // namespace tsh
