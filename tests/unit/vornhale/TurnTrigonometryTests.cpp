#include "products/vornhale/model/TurnTrigonometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vornhale;

TEST (TurnTrigonometry, AgreesWithTheSineAndCosineOfTheAngleToWithinDoubleRounding)
{
    // Long double carries the angle 2π·turns with 11 more bits than the result needs, so it
    // serves as the exact value; a double result is within one ulp of 1 of it.
    constexpr long double twoPi = 6.283185307179586476925286766559L;
    constexpr double tolerance = 0x1p-52;

    for (int n = 0; n <= 200000; ++n)
    {
        const double turns = n / 200000.0;
        const auto [sine, cosine] = sineCosineOfTurns (turns);
        ASSERT_NEAR (sine, (double) std::sin (twoPi * turns), tolerance) << "turns " << turns;
        ASSERT_NEAR (cosine, (double) std::cos (twoPi * turns), tolerance) << "turns " << turns;
    }
}

TEST (TurnTrigonometry, QuarterTurnsAreExact)
{
    const struct
    {
        double turns, sine, cosine;
    } cases[] = { { 0.0, 0.0, 1.0 }, { 0.25, 1.0, 0.0 }, { 0.5, 0.0, -1.0 }, { 0.75, -1.0, 0.0 }, { 1.0, 0.0, 1.0 } };

    for (const auto& c : cases)
    {
        const auto [sine, cosine] = sineCosineOfTurns (c.turns);
        EXPECT_EQ (sine, c.sine) << "turns " << c.turns;
        EXPECT_EQ (cosine, c.cosine) << "turns " << c.turns;
    }
}
