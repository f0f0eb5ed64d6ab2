/*
 * Swaps one environment variable for the lifetime of an object, with apply serving both the change
 * and its undoing.
 */
#include "EnvironmentChange.h"

#include <cstdlib>

namespace tsh::test
{
namespace
{
    void apply (const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }
} // namespace

EnvironmentChange::EnvironmentChange (const char* name, const std::optional<std::string>& value)
    : variable (name)
{
    // Copied before the change, as setenv may invalidate the pointer from getenv.
    if (const auto* before = std::getenv (name))
        previous = before;
    apply (name, value);
}

EnvironmentChange::~EnvironmentChange()
{
    apply (variable, previous);
}
} // namespace tsh::test
