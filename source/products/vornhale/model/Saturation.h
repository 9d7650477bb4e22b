#pragma once

#include "pedal/dsp/simd/Lanes.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vornhale
{
namespace saturation_detail
{
// The exponential below covers 0 ≤ y ≤ 20, that is 32·y/ln2 + 1/2 < 924 steps of 2^(1/32).
constexpr int exponentSteps = 924;

// 2^(n/32) for n = 0..923, each the product of 2^(j/32), j = n mod 32, and 2^k, k = n / 32; the
// second factor is a power of two, so the product is exact.
inline const std::array<double, exponentSteps> powersOfTwo = [] {
    std::array<double, exponentSteps> table {};
    for (std::size_t n = 0; n < table.size(); ++n)
        table[n] = std::exp2 ((double) (n % 32) / 32.0) * std::ldexp (1.0, (int) (n / 32));
    return table;
}();

// The split of y as n·ln2/32 + r: ln2 in two parts, so that n·ln2High/32 is exact.
constexpr double ln2High = 6.93147180369123816490e-01;
constexpr double ln2Low = 1.90821492927058770002e-10;
constexpr double stepsPerUnit = 32.0 / 6.93147180559945309417e-01;

// Adding 1.5·2^52 rounds y·32/ln2 to the nearest integer n, both as a double and in the low bits
// of the sum's mantissa.
constexpr double roundingShift = 0x1.8p52;

// tanh(10) = 1 − 4e-9, which rounds to 1 in single precision: the exponential is only fed
// magnitudes up to 10, larger ones and NaN are answered apart.
constexpr double largestCurvedMagnitude = 10.0;

// tanh(x) = x·(1 − x²/3 + …): below 2^-13 the correction is under half a float ulp.
constexpr double largestLinearMagnitude = 0x1p-13;

// 2^(n/32) for the n that `shifted` (y·32/ln2 + roundingShift) holds in its mantissa's low bits.
inline double powerOfTwoStep (double shifted)
{
    return powersOfTwo[(std::size_t) (std::bit_cast<std::uint64_t> (shifted) & 0xffffffffu)];
}

inline pedal::DoublePair powerOfTwoStep (pedal::DoublePair shifted)
{
    return pedal::DoublePair::of (powerOfTwoStep (shifted.low()), powerOfTwoStep (shifted.high()));
}

// e^y for 0 ≤ y ≤ 20 to within a few double ulps, inline and without the library call: y is split
// as n·ln2/32 + r with |r| ≤ ln2/64, e^r is summed by its Taylor series up to r^6 (the remainder
// is below 1e-17) and 2^(n/32) comes from the table. Number is a double, or a DoublePair for two
// at once.
template <typename Number>
Number exponential (Number y)
{
    const Number shifted = y * stepsPerUnit + roundingShift;
    const Number nd = shifted - roundingShift;
    const Number r = (y - nd * (ln2High / 32.0)) - nd * (ln2Low / 32.0);

    // The series in pairs of terms (Estrin's scheme).
    const Number r2 = r * r;
    const Number series = (1.0 + r) + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * ((1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0)));
    return series * powerOfTwoStep (shifted);
}

// saturate() for the two samples at samples[0] and samples[1], one in each lane: every lane goes
// through the scalar code's operations in its order, so the results are the same bits, and the
// branches become a selection. One shortcut gives the same bits too: a magnitude above 10 is
// evaluated at 10, where the curve already rounds to ±1, the limit.
inline void saturateTwo (float* samples)
{
    const pedal::FloatPair x = pedal::FloatPair::load (samples);
    const pedal::DoublePair xd = pedal::DoublePair::convertedFrom (x);
    // For a NaN lane the minimum is the limit's 10; the lane passes through below.
    const pedal::DoublePair e = exponential (2.0 * minimum (magnitude (xd), largestCurvedMagnitude));
    const pedal::FloatPair curved = pedal::FloatPair::convertedFrom (copySign ((e - 1.0) / (e + 1.0), xd));

    // Below the linear range, and for NaN, the sample passes through.
    const auto passesThrough = (magnitude (x) < (float) largestLinearMagnitude) | isNaN (x);
    select (passesThrough, x, curved).store (samples);
}
} // namespace saturation_detail

// Hyperbolic tangent of a single-precision sample, computed in double precision and rounded once
// to float: it agrees with the exact tanh to within one float ulp, as the library's tanhf does.
// The exponential is evaluated whatever the sample's range and the answer chosen at the end.
inline float saturate (float x)
{
    using namespace saturation_detail;

    const double magnitude = std::abs ((double) x);
    const bool inRange = magnitude <= largestCurvedMagnitude;
    const double e = exponential (2.0 * (inRange ? magnitude : 0.0));
    const auto curved = (float) std::copysign ((e - 1.0) / (e + 1.0), (double) x);

    // NaN passes through as NaN.
    if (magnitude < largestLinearMagnitude)
        return x;
    if (inRange)
        return curved;
    return magnitude > largestCurvedMagnitude ? std::copysign (1.0f, x) : x;
}

// Saturates a run of samples in place, two at a time, with the same results as saturate() sample
// by sample.
inline void saturateInPlace (float* samples, int numSamples)
{
    int i = 0;
    for (; i + 2 <= numSamples; i += 2)
        saturation_detail::saturateTwo (samples + i);
    for (; i < numSamples; ++i)
        samples[i] = saturate (samples[i]);
}
} // namespace vornhale
