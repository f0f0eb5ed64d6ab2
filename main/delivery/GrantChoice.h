#pragma once

#include "records/Grant.h"

#include <optional>
#include <span>
#include <string_view>

namespace tsh
{
/** The grant kind of installer packages: the only kind filtered by processor architecture. */
inline constexpr std::string_view installerKind = "installer";

/** An installer grant with this architecture runs on every computer. */
inline constexpr std::string_view universalArchitecture = "universal";

/**
    Compares version texts the way people read them: runs of digits compare as numbers (1.10 is
    above 1.9), everything else character by character. Negative, zero or positive like strcmp.
*/
int compareNumerically (std::string_view a, std::string_view b);

/**
    The best grant of a kind for a product in a session: the highest version, the earliest of
    equal ones. With an architecture, installer grants must carry it or "universal"; without one
    (no value) any installer grant is a candidate. No value when nothing qualifies.
*/
std::optional<Grant> bestGrant (const std::optional<AccountLibrary>& session, std::string_view product, std::string_view kind,
                                std::optional<std::string_view> architecture);

/** The same choice among some of the session's grants, given in the session's order. */
std::optional<Grant> bestGrant (std::span<const Grant* const> grants, std::string_view product, std::string_view kind,
                                std::optional<std::string_view> architecture);
} // namespace tsh
