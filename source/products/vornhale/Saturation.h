#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace saturation_detail
{
// e^y for 0 ≤ y ≤ 21 to within a few double ulps, inline and without the library call: y is split
// as k·ln2 + r with |r| ≤ ln2/2 (ln2 in two parts, so k·ln2 is exact), e^r is summed by its
// Taylor series up to r^13 (the remainder is below 1e-17) and 2^k goes straight into the exponent.
inline double exponential (double y)
{
    constexpr double ln2High = 6.93147180369123816490e-01;
    constexpr double ln2Low = 1.90821492927058770002e-10;
    constexpr double inverseLn2 = 1.44269504088896338700e+00;

    const auto k = (std::int64_t) (y * inverseLn2 + 0.5);
    const double kd = (double) k;
    const double r = (y - kd * ln2High) - kd * ln2Low;

    double series = 1.0 / 6227020800.0; // 1/13!
    constexpr double inverseFactorials[] = { 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
                                             1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0,
                                             1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0 };
    for (double c : inverseFactorials)
        series = series * r + c;

    const std::uint64_t scaleBits = (std::uint64_t) (k + 1023) << 52;
    double scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));
    return series * scale;
}
} // namespace saturation_detail

// Hyperbolic tangent of a single-precision sample, computed in double precision and rounded once
// to float: it agrees with the exact tanh to within one float ulp, as the library's tanhf does,
// at a fraction of its cost; the engine saturates six to eleven samples per host sample.
inline float saturate (float x)
{
    const double magnitude = std::abs ((double) x);

    // tanh(x) = x·(1 − x²/3 + …): below 2^-13 the correction is under half a float ulp.
    if (magnitude < 0x1p-13)
        return x;

    // tanh(10) = 1 − 4e-9, which rounds to 1 in single precision; NaN passes through as NaN.
    if (! (magnitude <= 10.0))
        return magnitude > 10.0 ? std::copysign (1.0f, x) : x;

    const double e = saturation_detail::exponential (2.0 * magnitude);
    return (float) std::copysign ((e - 1.0) / (e + 1.0), (double) x);
}
