#pragma once

#include <cstdint>
#include <optional>

namespace tsh
{
/**
    The kernel's answer to "is this process translated to another processor family" (1 when it
    is). Linux has no such query, so here it always fails and answers no value.
*/
std::optional<std::int32_t> queryProcessTranslated();
} // namespace tsh
