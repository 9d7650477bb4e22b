#pragma once

namespace vornhale
{
// Sine and cosine of an angle given in turns (2π·turns radians), inline and without a library call.
struct SineCosine
{
    double sine;
    double cosine;
};

// For 0 ≤ turns ≤ 1. The angle is split exactly into whole quarter turns and a remainder of at
// most an eighth of a turn, on which the Taylor series are summed far enough that the first
// omitted term is below 5e-17; the quarter turns then only swap and negate the two.
inline SineCosine sineCosineOfTurns (double turns)
{
    const double quarters = 4.0 * turns;

    // Adding and removing 1.5·2^52 rounds a double of magnitude below 2^51 to the nearest integer.
    constexpr double roundingShift = 0x1.8p52;
    const double quadrant = (quarters + roundingShift) - roundingShift;

    constexpr double halfPi = 1.57079632679489661923;
    const double x = (quarters - quadrant) * halfPi;
    const double x2 = x * x;

    const double sine = x + x * x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0 + x2 * (1.0 / 362880.0 + x2 * (-1.0 / 39916800.0 + x2 * (1.0 / 6227020800.0 + x2 * (-1.0 / 1307674368000.0)))))));
    const double cosine = 1.0 + x2 * (-0.5 + x2 * (1.0 / 24.0 + x2 * (-1.0 / 720.0 + x2 * (1.0 / 40320.0 + x2 * (-1.0 / 3628800.0 + x2 * (1.0 / 479001600.0 + x2 * (-1.0 / 87178291200.0 + x2 * (1.0 / 20922789888000.0))))))));

    // Quadrants 1 and 3 swap sine and cosine; 2 and 3 negate the sine, 1 and 2 the cosine;
    // quadrant 4 is a whole turn.
    const bool swapped = quadrant == 1.0 || quadrant == 3.0;
    const double s = swapped ? cosine : sine;
    const double c = swapped ? sine : cosine;
    return { quadrant == 2.0 || quadrant == 3.0 ? -s : s, quadrant == 1.0 || quadrant == 2.0 ? -c : c };
}
} // namespace vornhale
