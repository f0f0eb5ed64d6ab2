#pragma once

#include <optional>
#include <string>

namespace tsh::test
{
/**
    Sets an environment variable (a value) or removes it (none) for this process and the programs
    it starts, while this lives; the earlier value, or its absence, comes back after.
*/
class EnvironmentChange
{
public:
    EnvironmentChange (const char* name, const std::optional<std::string>& value);
    ~EnvironmentChange();

    EnvironmentChange (const EnvironmentChange&) = delete;
    EnvironmentChange& operator= (const EnvironmentChange&) = delete;

private:
    const char* variable;
    std::optional<std::string> previous;
};
} // namespace tsh::test
