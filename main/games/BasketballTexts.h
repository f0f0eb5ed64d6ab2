#pragma once

#include <string>

namespace tsh::BasketballTexts
{
/** "2 baskets / 5 shots · Miss. New position." */
std::string scoreLine (int scored, int attempts, const std::string& message);

/** "Distance 5.6 m   ·   Wind → 0.0 m/s²": the arrow points the way the wind blows. */
std::string aimLine (double distance, double wind);

/** "Angle 56°" and "Power 78%", in whole numbers cut toward zero. */
std::string angleLabel (double angle);
std::string powerLabel (double power);
} // namespace tsh::BasketballTexts
