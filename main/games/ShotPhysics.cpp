#include "ShotPhysics.h"

#include <cmath>
#include <numbers>

namespace tsh
{
namespace
{
    constexpr double halfGravity = Court::gravity / 2.0;

    double radians (double degrees)
    {
        return degrees * std::numbers::pi / 180.0;
    }

    /** The ball's lowest and highest centre while it touches the board. */
    constexpr double boardReachLow = Court::boardBottom - Court::ballRadius;
    constexpr double boardReachHigh = Court::boardTop + Court::ballRadius;

    /** The rim crossing of a ball that never gets that high: far behind the mascot, near no hoop. */
    constexpr double neverAtRimHeight = -10.0;
} // namespace

std::vector<double> Court::distances()
{
    // Tenths added as whole numbers, so the last is exactly 6.6.
    std::vector<double> all;
    for (int tenths = 34; tenths <= 66; tenths += 2)
        all.push_back (tenths / 10.0);
    return all;
}

CourtPoint ShotAim::freePoint (double t) const
{
    const auto speed = power / 10.0, theta = radians (angle);
    return {speed * std::cos (theta) * t + 0.5 * wind * t * t,
            Court::releaseHeight + speed * std::sin (theta) * t - halfGravity * t * t};
}

std::optional<double> ShotAim::descendingTime (double height) const
{
    const auto rising = power / 10.0 * std::sin (radians (angle));
    const auto d = rising * rising - 2.0 * Court::gravity * (height - Court::releaseHeight);
    if (d < 0.0)
        return std::nullopt;
    return (rising + std::sqrt (d)) / Court::gravity;
}

std::optional<double> ShotAim::boardContact() const
{
    const auto reach = distance + Court::boardBehindRim - Court::ballRadius;
    const auto vx = power / 10.0 * std::cos (radians (angle));
    const auto d = 2.0 * wind * reach + vx * vx;
    if (d <= 0.0)
        return std::nullopt;

    // The root of ½·wind·t² + vx·t = reach, in the form that stays exact when the wind is nought.
    const auto t = 2.0 * reach / (vx + std::sqrt (d));
    if (const auto y = freePoint (t).y; y < boardReachLow || y > boardReachHigh)
        return std::nullopt;

    if (const auto through = descendingTime (Court::rimHeight);
        through && *through < t && std::abs (freePoint (*through).x - distance) < Court::basketTolerance)
        return std::nullopt;
    return t;
}

CourtPoint ShotAim::point (double t) const
{
    const auto contact = boardContact();
    if (! contact || t <= *contact)
        return freePoint (t);

    const auto c = *contact;
    const auto vx = power / 10.0 * std::cos (radians (angle));
    const auto after = t - c;
    return {freePoint (c).x - Court::reboundKept * (vx + wind * c) * after + 0.5 * wind * after * after, freePoint (t).y};
}

bool ShotAim::madeBasket() const
{
    const auto through = descendingTime (Court::rimHeight);
    return through && std::abs (point (*through).x - distance) < Court::basketTolerance;
}

double ShotAim::rimCrossing() const
{
    const auto through = descendingTime (Court::rimHeight);
    return through ? freePoint (*through).x : neverAtRimHeight;
}

double ShotAim::landingTime() const
{
    // The release is above the ball's radius, so the ball always comes down to the ground.
    return descendingTime (Court::ballRadius).value_or (0.0);
}
} // namespace tsh
