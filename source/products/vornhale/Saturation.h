#pragma once

#include <cmath>

// Hyperbolic tangent of a single-precision sample. It is evaluated through a double-precision
// exponential and rounded once to float, which agrees with the library's tanhf to the last float
// bit or next to it, at a fraction of its cost: the engine saturates six or more samples per host
// sample.
inline float saturate (float x)
{
    const double magnitude = std::abs ((double) x);

    // tanh(x) = x·(1 − x²/3 + …): below 2^-13 the correction is under half a float ulp.
    if (magnitude < 0x1p-13)
        return x;

    // tanh(10) = 1 − 4e-9, which rounds to 1 in single precision.
    if (magnitude > 10.0)
        return std::copysign (1.0f, x);

    const double e = std::exp (2.0 * magnitude);
    return (float) std::copysign ((e - 1.0) / (e + 1.0), (double) x);
}
