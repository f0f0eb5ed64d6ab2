// The basketball shot's flight: rim crossings, the backboard, rebounds and baskets.
#include "games/Games.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tsh
{
namespace
{
    /** The highest point of the free flight, sampled finely. */
    double peak (const ShotAim& aim)
    {
        double highest = 0.0;
        for (double t = 0.0; t < 3.0; t += 0.0005)
            highest = std::max (highest, aim.freePoint (t).y);
        return highest;
    }

    /** True when the free flight reaches the board's face while the ball is level with the board. */
    bool freeFlightMeetsTheBoard (const ShotAim& aim)
    {
        for (double t = 0.0; t < 3.0; t += 0.0005)
            if (const auto p = aim.freePoint (t); p.x >= aim.distance + Court::boardBehindRim - Court::ballRadius)
                return p.y >= Court::boardBottom - Court::ballRadius && p.y <= Court::boardTop + Court::ballRadius;
        return false;
    }

    TEST (ShotPhysics, Outcomes)
    {
        struct Case
        {
            ShotAim aim;
            bool board;
            bool basket;
            const char* why;
        };
        const std::vector<Case> cases{
            {{56, 78, 0, 5.6}, false, false, "the first aim: peaks below the rim, far short of the board"},
            {{66, 94, 0, 5.6}, false, true, "a clean basket"},
            {{43, 97, 0, 5.6}, false, true, "through the rim first; the free flight would meet the board afterwards"},
            {{56, 92, 0, 5.6}, true, true, "off the board, then down within the tolerance"},
            {{45, 97, 0, 5.6}, true, false, "off the board and short of the rim"},
            {{41, 100, -1.1, 4.8}, true, true, "off the board against the wind"},
            {{39, 100, 0, 5.6}, true, false, "meets the board low down and never reaches the rim's height"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.why);
            EXPECT_EQ (c.aim.boardContact().has_value(), c.board);
            EXPECT_EQ (c.aim.madeBasket(), c.basket);
        }
    }

    TEST (ShotPhysics, TheFirstAimPeaksNearThreeMetresAndMisses)
    {
        const ShotAim first;
        EXPECT_NEAR (peak (first), 3.01, 0.005);
        EXPECT_LT (peak (first), Court::rimHeight);
        EXPECT_FALSE (first.descendingTime (Court::rimHeight).has_value()) << "no rim crossing";
        EXPECT_FALSE (first.boardContact().has_value());
        EXPECT_FALSE (first.madeBasket());
        EXPECT_EQ (first.rimCrossing(), -10.0);
    }

    TEST (ShotPhysics, ABasketThroughTheRimBeforeTheBoardTouchesNoBoard)
    {
        const ShotAim aim{43, 97, 0, 5.6};
        ASSERT_TRUE (freeFlightMeetsTheBoard (aim)) << "the case needs a flight that would reach the board";
        const auto through = aim.descendingTime (Court::rimHeight);
        ASSERT_TRUE (through.has_value());
        EXPECT_LT (std::abs (aim.freePoint (*through).x - aim.distance), Court::basketTolerance);
        EXPECT_FALSE (aim.boardContact().has_value());
        EXPECT_TRUE (aim.madeBasket());
    }

    TEST (ShotPhysics, ARebound)
    {
        const ShotAim aim{56, 92, 0, 5.6};
        const auto contact = aim.boardContact();
        ASSERT_TRUE (contact.has_value());

        // At the contact the ball's edge is at the board's face and level with the board.
        const auto atBoard = aim.point (*contact);
        EXPECT_NEAR (atBoard.x + Court::ballRadius, aim.distance + Court::boardBehindRim, 1e-9);
        EXPECT_GE (atBoard.y, Court::boardBottom - Court::ballRadius);
        EXPECT_LE (atBoard.y, Court::boardTop + Court::ballRadius);

        // Afterwards it comes back toward the mascot, slower, at the free flight's height.
        const auto later = *contact + 0.1;
        EXPECT_LT (aim.point (later).x, atBoard.x);
        EXPECT_NEAR (atBoard.x - aim.point (later).x, 0.76 * (aim.freePoint (later).x - atBoard.x), 1e-9);
        EXPECT_EQ (aim.point (later).y, aim.freePoint (later).y);

        // The free flight alone would miss behind the rim; the rebound drops it in.
        const auto through = *aim.descendingTime (Court::rimHeight);
        EXPECT_GT (std::abs (aim.freePoint (through).x - aim.distance), Court::basketTolerance);
        EXPECT_LT (std::abs (aim.point (through).x - aim.distance), Court::basketTolerance);
    }

    TEST (ShotPhysics, WindBendsTheFlight)
    {
        const ShotAim calm{50, 80, 0, 5.0}, tail{50, 80, 1.1, 5.0}, head{50, 80, -1.1, 5.0};
        for (double t : {0.4, 0.8, 1.2})
        {
            EXPECT_NEAR (tail.freePoint (t).x - calm.freePoint (t).x, 0.5 * 1.1 * t * t, 1e-12) << t;
            EXPECT_NEAR (calm.freePoint (t).x - head.freePoint (t).x, 0.5 * 1.1 * t * t, 1e-12) << t;
            EXPECT_EQ (tail.freePoint (t).y, calm.freePoint (t).y) << "wind is horizontal";
        }
        // A head wind strong enough to stop the ball before the board means no contact at all.
        EXPECT_FALSE ((ShotAim{75, 45, -1.1, 6.6}).boardContact().has_value());
    }

    TEST (ShotPhysics, TheBallAlwaysLands)
    {
        for (double angle = 25; angle <= 75; angle += 5)
            for (double power = 45; power <= 100; power += 5)
            {
                const ShotAim aim{angle, power, 0.0, 5.0};
                const auto landing = aim.landingTime();
                EXPECT_GT (landing, 0.0);
                EXPECT_NEAR (aim.freePoint (landing).y, Court::ballRadius, 1e-9);
            }
    }
} // namespace
} // namespace tsh
