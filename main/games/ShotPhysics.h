#pragma once

#include <optional>
#include <vector>

namespace tsh
{
/**
    The basketball court in metres and seconds. The horizontal axis points from the release point
    (x = 0) toward the hoop, the vertical one up from the ground.
*/
namespace Court
{
    inline constexpr double rimHeight = 3.05;
    inline constexpr double releaseHeight = 0.88; // where the ball leaves the mascot's hands
    inline constexpr double dribbleTime = 0.87;   // from "Shoot" to the release
    inline constexpr double ballRadius = 0.16;
    inline constexpr double rimRadius = 0.3;
    /** The backboard's face stands this far behind the rim's centre, touching the rim's far edge. */
    inline constexpr double boardBehindRim = 0.3;
    inline constexpr double boardBottom = 2.94, boardTop = 3.98;
    /** A ball coming down within this distance of the rim's centre drops through. */
    inline constexpr double basketTolerance = rimRadius - ballRadius;
    /** The share of its horizontal speed the ball keeps when it bounces off the board. */
    inline constexpr double reboundKept = 0.76;
    inline constexpr double gravity = 9.81;

    /** How long after the ball lands the shot's outcome is told. */
    inline constexpr double pauseAfterLanding = 0.16;

    /** The mascot's possible distances from the rim: 3.4 to 6.6 m in steps of 0.2 m. */
    std::vector<double> distances();
    /** A new position must be further than this from the old one. */
    inline constexpr double minimumMove = 0.85;
    /** A new position must be further than this from where the current aim comes down. */
    inline constexpr double minimumMiss = 0.75;
    /** Wind comes from either side up to this strength, in m/s². */
    inline constexpr double strongestWind = 1.1;
} // namespace Court

/** A point of the court, in metres. */
struct CourtPoint
{
    double x = 0.0, y = 0.0;
};

/**
    One throw: the launch angle in degrees, the power in tenths of a metre per second, the wind as a
    horizontal acceleration in m/s² (positive toward the hoop) and the distance from the release
    point to the rim's centre.
*/
struct ShotAim
{
    double angle = 56.0;
    double power = 78.0;
    double wind = 0.0;
    double distance = 5.6;

    /** The ball's flight t seconds after release, as if nothing were in its way. */
    CourtPoint freePoint (double t) const;

    /** When the ball, on its way down, passes a height; no value when it never gets that high. */
    std::optional<double> descendingTime (double height) const;

    /**
        When the ball's leading edge reaches the backboard's face; no value when it passes above or
        below the board, never gets there, or has dropped through the hoop before.
    */
    std::optional<double> boardContact() const;

    /** The ball t seconds after release, bouncing back off the board after a contact. */
    CourtPoint point (double t) const;

    /** True when the ball comes down through the rim, also after a bounce off the board. */
    bool madeBasket() const;

    /** Where the ball comes down through the rim's height (free flight), or −10 when it never gets that high. */
    double rimCrossing() const;

    /** When the ball lands: its lowest edge touches the ground. */
    double landingTime() const;
};
} // namespace tsh
