#pragma once

#include "Sse2.h"

#include <cmath>

#if PEDAL_HAS_SSE2
// The SSE2 operations a LanePair of each type runs on: doubles fill a register, floats take its
// low two lanes.
namespace lane_pair_detail
{
template <typename T>
struct Sse2;

template <>
struct Sse2<double>
{
    using Register = __m128d;
    static Register set (double low, double high) noexcept { return _mm_set_pd (high, low); }
    static Register load (const double* source) noexcept { return _mm_loadu_pd (source); }
    static void store (Register r, double* destination) noexcept { _mm_storeu_pd (destination, r); }
    static double low (Register r) noexcept { return _mm_cvtsd_f64 (r); }
    static double high (Register r) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (r, r)); }
    static Register add (Register a, Register b) noexcept { return _mm_add_pd (a, b); }
    static Register subtract (Register a, Register b) noexcept { return _mm_sub_pd (a, b); }
    static Register multiply (Register a, Register b) noexcept { return _mm_mul_pd (a, b); }
    static bool eitherMagnitudeAbove (Register r, double limit) noexcept
    {
        const Register magnitudes = _mm_andnot_pd (_mm_set1_pd (-0.0), r);
        return _mm_movemask_pd (_mm_cmpgt_pd (magnitudes, _mm_set1_pd (limit))) != 0;
    }
};

template <>
struct Sse2<float>
{
    using Register = __m128;
    static Register set (float low, float high) noexcept { return _mm_setr_ps (low, high, 0.0f, 0.0f); }
    static Register load (const float* source) noexcept { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (source))); }
    static void store (Register r, float* destination) noexcept { _mm_store_sd (reinterpret_cast<double*> (destination), _mm_castps_pd (r)); }
    static float low (Register r) noexcept { return _mm_cvtss_f32 (r); }
    static float high (Register r) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (r, r, _MM_SHUFFLE (1, 1, 1, 1))); }
    static Register add (Register a, Register b) noexcept { return _mm_add_ps (a, b); }
    static Register subtract (Register a, Register b) noexcept { return _mm_sub_ps (a, b); }
    static Register multiply (Register a, Register b) noexcept { return _mm_mul_ps (a, b); }
    static bool eitherMagnitudeAbove (Register r, float limit) noexcept
    {
        const Register magnitudes = _mm_andnot_ps (_mm_set1_ps (-0.0f), r);
        return (_mm_movemask_ps (_mm_cmpgt_ps (magnitudes, _mm_set1_ps (limit))) & 0x3) != 0;
    }
};
} // namespace lane_pair_detail
#endif

// The same operations on two scalars, for processors without SSE2.
namespace lane_pair_detail
{
template <typename T>
struct Scalar
{
    struct Register
    {
        T low, high;
    };
    static Register set (T low, T high) noexcept { return { low, high }; }
    static Register load (const T* source) noexcept { return { source[0], source[1] }; }
    static void store (Register r, T* destination) noexcept
    {
        destination[0] = r.low;
        destination[1] = r.high;
    }
    static T low (Register r) noexcept { return r.low; }
    static T high (Register r) noexcept { return r.high; }
    static Register add (Register a, Register b) noexcept { return { a.low + b.low, a.high + b.high }; }
    static Register subtract (Register a, Register b) noexcept { return { a.low - b.low, a.high - b.high }; }
    static Register multiply (Register a, Register b) noexcept { return { a.low * b.low, a.high * b.high }; }
    static bool eitherMagnitudeAbove (Register r, T limit) noexcept { return std::abs (r.low) > limit || std::abs (r.high) > limit; }
};
} // namespace lane_pair_detail

// Two values of type T (double or float) computed lane by lane, in one SSE2 register where the
// processor has it (the x86-64 baseline) and as two scalars elsewhere. Each lane goes through
// exactly the operations a scalar expression would, so a sum of products written with pairs
// rounds exactly as the same sum written with scalars, on every path.
template <typename T>
class LanePair
{
public:
    LanePair() noexcept = default;

    static LanePair of (T low, T high) noexcept { return LanePair (Operations::set (low, high)); }
    static LanePair broadcast (T value) noexcept { return of (value, value); }

    // The two values at source[0] (the low lane) and source[1] (the high lane).
    static LanePair load (const T* source) noexcept { return LanePair (Operations::load (source)); }

    // Writes the low lane to destination[0] and the high lane to destination[1].
    void store (T* destination) const noexcept { Operations::store (lanes, destination); }

    T low() const noexcept { return Operations::low (lanes); }
    T high() const noexcept { return Operations::high (lanes); }

    friend LanePair operator+ (LanePair a, LanePair b) noexcept { return LanePair (Operations::add (a.lanes, b.lanes)); }
    friend LanePair operator- (LanePair a, LanePair b) noexcept { return LanePair (Operations::subtract (a.lanes, b.lanes)); }
    friend LanePair operator* (LanePair a, LanePair b) noexcept { return LanePair (Operations::multiply (a.lanes, b.lanes)); }

    // Whether either lane's magnitude is above the limit. A NaN lane is not, as with a scalar
    // comparison.
    bool eitherMagnitudeAbove (T limit) const noexcept { return Operations::eitherMagnitudeAbove (lanes, limit); }

private:
#if PEDAL_HAS_SSE2
    using Operations = lane_pair_detail::Sse2<T>;
#else
    using Operations = lane_pair_detail::Scalar<T>;
#endif

    explicit LanePair (typename Operations::Register values) noexcept : lanes (values) {}

    typename Operations::Register lanes;
};

using DoublePair = LanePair<double>;
using FloatPair = LanePair<float>;
