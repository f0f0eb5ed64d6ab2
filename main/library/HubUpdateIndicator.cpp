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
} // namespace tsh
