#pragma once

#include <stdexcept>
#include <string>

namespace tsh
{
/** A user-facing error. Its message is shown to the user unchanged, and is also its description. */
class HubIssue : public std::runtime_error
{
public:
    explicit HubIssue (const std::string& message)
        : std::runtime_error (message)
    {
    }

    std::string message() const { return what(); }
};
} // namespace tsh
