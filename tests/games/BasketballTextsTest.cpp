// The basketball lines under the court, as the panel shows them.
#include "games/BasketballTexts.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    // Checks the text builders against exact UTF-8 strings, byte for byte, so spacing, separators
    // and unit signs count as much as the numbers. Each call is given plain values and its
    // returned line is compared, with no game running.
    TEST (BasketballTexts, AimLine)
    {
        struct Case
        {
            double distance, wind;
            const char* line;
        };
        // The sign of the wind picks the arrow and only its size is printed: -0.7 gives the left
        // arrow with 0.7. Zero takes the right arrow, while -0.04 keeps the left one although it
        // prints as 0.0.
        const std::vector<Case> cases{
            {5.6, 0.0, "Distance 5.6 m   \xc2\xb7   Wind \xe2\x86\x92 0.0 m/s\xc2\xb2"},
            {4.2, -0.7, "Distance 4.2 m   \xc2\xb7   Wind \xe2\x86\x90 0.7 m/s\xc2\xb2"},
            {6.6, 1.1, "Distance 6.6 m   \xc2\xb7   Wind \xe2\x86\x92 1.1 m/s\xc2\xb2"},
            {3.4, -0.04, "Distance 3.4 m   \xc2\xb7   Wind \xe2\x86\x90 0.0 m/s\xc2\xb2"},
        };
        for (const auto& c : cases)
            EXPECT_EQ (BasketballTexts::aimLine (c.distance, c.wind), c.line) << c.wind;
    }

    TEST (BasketballTexts, ScoreLineAndSliderLabels)
    {
        EXPECT_EQ (BasketballTexts::scoreLine (2, 5, "Miss. New position."), "2 baskets / 5 shots \xc2\xb7 Miss. New position.");
        EXPECT_EQ (BasketballTexts::scoreLine (0, 0, "Aim Kiko\xe2\x80\x99s shot."),
                   "0 baskets / 0 shots \xc2\xb7 Aim Kiko\xe2\x80\x99s shot.");
        EXPECT_EQ (BasketballTexts::angleLabel (56.0), "Angle 56\xc2\xb0");
        EXPECT_EQ (BasketballTexts::angleLabel (74.99), "Angle 74\xc2\xb0") << "cut toward zero";
        EXPECT_EQ (BasketballTexts::powerLabel (100.0), "Power 100%");
        EXPECT_EQ (BasketballTexts::powerLabel (45.7), "Power 45%");
    }
} // namespace
} // namespace tsh
