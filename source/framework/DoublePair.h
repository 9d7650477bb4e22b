#pragma once

#include "Sse2.h"

#include <cmath>

// Two doubles that are added and multiplied lane by lane in one instruction where the processor
// has one for it (SSE2, the x86-64 baseline), and as two scalar operations elsewhere. Each lane
// goes through exactly the operations a scalar expression would, so a sum of products written
// with pairs rounds exactly as the same sum written with doubles, on every path.
class DoublePair
{
public:
    DoublePair() noexcept = default;

    static DoublePair of (double low, double high) noexcept
    {
#if PEDAL_HAS_SSE2
        return DoublePair (_mm_set_pd (high, low));
#else
        return DoublePair (low, high);
#endif
    }

    static DoublePair broadcast (double value) noexcept { return of (value, value); }

    double low() const noexcept
    {
#if PEDAL_HAS_SSE2
        return _mm_cvtsd_f64 (lanes);
#else
        return lowLane;
#endif
    }

    double high() const noexcept
    {
#if PEDAL_HAS_SSE2
        return _mm_cvtsd_f64 (_mm_unpackhi_pd (lanes, lanes));
#else
        return highLane;
#endif
    }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept
    {
#if PEDAL_HAS_SSE2
        return DoublePair (_mm_add_pd (a.lanes, b.lanes));
#else
        return DoublePair (a.lowLane + b.lowLane, a.highLane + b.highLane);
#endif
    }

    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept
    {
#if PEDAL_HAS_SSE2
        return DoublePair (_mm_mul_pd (a.lanes, b.lanes));
#else
        return DoublePair (a.lowLane * b.lowLane, a.highLane * b.highLane);
#endif
    }

    // Writes the low lane to destination[0] and the high lane to destination[1].
    void store (double* destination) const noexcept
    {
#if PEDAL_HAS_SSE2
        _mm_storeu_pd (destination, lanes);
#else
        destination[0] = lowLane;
        destination[1] = highLane;
#endif
    }

    // Whether either lane's magnitude is above the limit. A NaN lane is not, as with a scalar
    // comparison.
    bool eitherMagnitudeAbove (double limit) const noexcept
    {
#if PEDAL_HAS_SSE2
        const __m128d magnitudes = _mm_andnot_pd (_mm_set1_pd (-0.0), lanes);
        return _mm_movemask_pd (_mm_cmpgt_pd (magnitudes, _mm_set1_pd (limit))) != 0;
#else
        return std::abs (lowLane) > limit || std::abs (highLane) > limit;
#endif
    }

private:
#if PEDAL_HAS_SSE2
    explicit DoublePair (__m128d values) noexcept : lanes (values) {}

    __m128d lanes;
#else
    DoublePair (double low, double high) noexcept : lowLane (low), highLane (high) {}

    double lowLane, highLane;
#endif
};
