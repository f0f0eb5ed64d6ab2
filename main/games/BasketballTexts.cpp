/*
 * Turns the basketball game's numbers into UTF-8 display lines without keeping any state.
 */
#include "BasketballTexts.h"

#include <cmath>
#include <cstdio>

namespace tsh::BasketballTexts
{
namespace
{
    constexpr const char* middleDot = "\xc2\xb7";
    constexpr const char* leftArrow = "\xe2\x86\x90";
    constexpr const char* rightArrow = "\xe2\x86\x92";

    std::string oneDecimal (double value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.1f", value);
        return text;
    }

    // The fraction is dropped before conversion, so 56.9 gives 56 and -0.5 gives 0; the value must
    // fit a long long.
    std::string whole (double value)
    {
        return std::to_string (static_cast<long long> (std::trunc (value)));
    }
} // namespace

std::string scoreLine (int scored, int attempts, const std::string& message)
{
    return std::to_string (scored) + " baskets / " + std::to_string (attempts) + " shots " + middleDot + " " + message;
}

std::string aimLine (double distance, double wind)
{
    // The arrow carries the sign, so the number is a magnitude: -0.44 shows a left arrow and 0.4,
    // while zero wind points right.
    return "Distance " + oneDecimal (distance) + " m   " + middleDot + "   Wind " + (wind < 0.0 ? leftArrow : rightArrow) + " " +
           oneDecimal (std::abs (wind)) + " m/s\xc2\xb2";
}

std::string angleLabel (double angle)
{
    return "Angle " + whole (angle) + "\xc2\xb0";
}

std::string powerLabel (double power)
{
    return "Power " + whole (power) + "%";
}
} // namespace tsh::BasketballTexts
