#include "HubUpdateIndicator.h"

#include <cmath>
#include <cstdint>

namespace tsh
{
HubUpdateIndicatorState hubUpdateIndicator (const LibraryState& model)
{
    if (auto status = model.downloadStatus->find (HubRelease::transferID); status != model.downloadStatus->end())
        return {HubUpdateForm::progress, "Hub update " + status->second};

    if (! model.hubRelease->has_value())
        return {HubUpdateForm::check, "Check for Hub update"};

    return {HubUpdateForm::update, "Update Hub " + model.hubRelease.get()->version};
}

bool updateButtonLit (double secondsSince1970, bool reduceMotion)
{
    if (reduceMotion)
        return false;
    const auto halves = static_cast<std::int64_t> (std::trunc (secondsSince1970 / 2.0));
    return halves % 2 == 0;
}

int millisecondsToNextPulse (double secondsSince1970)
{
    // Past the boundary by a few milliseconds, so that a timer that fires on time finds the new look.
    constexpr double period = 2.0, margin = 0.005;
    const auto next = (std::floor (secondsSince1970 / period) + 1.0) * period;
    return static_cast<int> (std::ceil ((next - secondsSince1970 + margin) * 1000.0));
}
} // namespace tsh
