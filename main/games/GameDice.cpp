#include "GameDice.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace tsh
{
GameDice GameDice::fromSystem()
{
    std::random_device device;
    return GameDice ((static_cast<std::uint64_t> (device()) << 32) ^ device());
}

int GameDice::below (int count)
{
    assert (count > 0);
    return std::uniform_int_distribution<int> (0, count - 1) (engine);
}

double GameDice::within (double lowest, double highest)
{
    // The distribution leaves out its upper end; the next number up brings it back in.
    const auto above = std::nextafter (highest, std::numeric_limits<double>::infinity());
    return std::min (highest, std::uniform_real_distribution<double> (lowest, above) (engine));
}

std::vector<int> GameDice::shuffled (std::vector<int> items)
{
    std::shuffle (items.begin(), items.end(), engine);
    return items;
}
} // namespace tsh
