#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace tsh
{
/**
    Where the games' random choices come from. The program's dice are seeded by the system, so no
    two launches play alike; tests seed them to replay a sequence.
*/
class GameDice
{
public:
    /** Seeded from the system's random device. */
    static GameDice fromSystem();

    explicit GameDice (std::uint64_t seed)
        : engine (seed)
    {
    }

    /** A whole number in 0 … count − 1, each equally likely; count must be positive. */
    int below (int count);

    /** A number in lowest … highest, both ends possible. */
    double within (double lowest, double highest);

    /** The items in a uniformly random order. */
    std::vector<int> shuffled (std::vector<int> items);

private:
    std::mt19937_64 engine;
};
} // namespace tsh
