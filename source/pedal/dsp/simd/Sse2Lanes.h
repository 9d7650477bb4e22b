#pragma once

// PEDAL_HAS_SSE2 is 1 where SSE2 can be used without a runtime check: every x86-64 processor has
// it, and 32-bit x86 builds may ask for it. Elsewhere the scalar lane operations stand in.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #include <emmintrin.h>
    #define PEDAL_HAS_SSE2 1
#else
    #define PEDAL_HAS_SSE2 0
#endif

#if PEDAL_HAS_SSE2
    #include <cstdint>

namespace pedal
{
// The lane operations (see Lanes.h) on SSE2 registers: doubles fill a register two at a time,
// floats and 32-bit integers four at a time, and a pair of floats takes the low two of four lanes.
// A mask holds all ones in a lane where a comparison held and zeros elsewhere.
struct Sse2Lanes
{
    template <typename T, int count>
    struct Operations;
};

template <>
struct Sse2Lanes::Operations<double, 2>
{
    using Register = __m128d;
    using Mask = __m128d;

    static Register set (double low, double high) noexcept { return _mm_set_pd (high, low); }
    static Register broadcast (double value) noexcept { return _mm_set1_pd (value); }
    static Register load (const double* source) noexcept { return _mm_loadu_pd (source); }
    static void store (Register r, double* destination) noexcept { _mm_storeu_pd (destination, r); }
    static double low (Register r) noexcept { return _mm_cvtsd_f64 (r); }
    static double high (Register r) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (r, r)); }
    static Register convert (__m128 floatPair) noexcept { return _mm_cvtps_pd (floatPair); }

    static Register add (Register a, Register b) noexcept { return _mm_add_pd (a, b); }
    static Register subtract (Register a, Register b) noexcept { return _mm_sub_pd (a, b); }
    static Register multiply (Register a, Register b) noexcept { return _mm_mul_pd (a, b); }
    static Register divide (Register a, Register b) noexcept { return _mm_div_pd (a, b); }
    static Register minimum (Register a, Register b) noexcept { return _mm_min_pd (a, b); }
    static Register magnitude (Register r) noexcept { return _mm_andnot_pd (_mm_set1_pd (-0.0), r); }
    static Register copySign (Register magnitudeOf, Register signOf) noexcept
    {
        const Register signBit = _mm_set1_pd (-0.0);
        return _mm_or_pd (_mm_andnot_pd (signBit, magnitudeOf), _mm_and_pd (signBit, signOf));
    }

    static Mask lessThan (Register a, Register b) noexcept { return _mm_cmplt_pd (a, b); }
    static Mask greaterThan (Register a, Register b) noexcept { return _mm_cmpgt_pd (a, b); }
    static Mask isNaN (Register r) noexcept { return _mm_cmpunord_pd (r, r); }
    static Mask both (Mask a, Mask b) noexcept { return _mm_and_pd (a, b); }
    static Mask either (Mask a, Mask b) noexcept { return _mm_or_pd (a, b); }
    static bool all (Mask m) noexcept { return _mm_movemask_pd (m) == 0x3; }
    static bool any (Mask m) noexcept { return _mm_movemask_pd (m) != 0; }
    static Register select (Mask m, Register ifSet, Register ifClear) noexcept { return _mm_or_pd (_mm_and_pd (m, ifSet), _mm_andnot_pd (m, ifClear)); }
};

// Four floats in a register, lane by lane: what a pair of floats and four floats have in common.
struct Sse2FloatLanes
{
    using Register = __m128;
    using Mask = __m128;

    static Register broadcast (float value) noexcept { return _mm_set1_ps (value); }

    static Register add (Register a, Register b) noexcept { return _mm_add_ps (a, b); }
    static Register subtract (Register a, Register b) noexcept { return _mm_sub_ps (a, b); }
    static Register multiply (Register a, Register b) noexcept { return _mm_mul_ps (a, b); }
    static Register divide (Register a, Register b) noexcept { return _mm_div_ps (a, b); }
    static Register minimum (Register a, Register b) noexcept { return _mm_min_ps (a, b); }
    static Register magnitude (Register r) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), r); }
    static Register copySign (Register magnitudeOf, Register signOf) noexcept
    {
        const Register signBit = _mm_set1_ps (-0.0f);
        return _mm_or_ps (_mm_andnot_ps (signBit, magnitudeOf), _mm_and_ps (signBit, signOf));
    }

    static Mask lessThan (Register a, Register b) noexcept { return _mm_cmplt_ps (a, b); }
    static Mask greaterThan (Register a, Register b) noexcept { return _mm_cmpgt_ps (a, b); }
    static Mask isNaN (Register r) noexcept { return _mm_cmpunord_ps (r, r); }
    static Mask both (Mask a, Mask b) noexcept { return _mm_and_ps (a, b); }
    static Mask either (Mask a, Mask b) noexcept { return _mm_or_ps (a, b); }
    static Register select (Mask m, Register ifSet, Register ifClear) noexcept { return _mm_or_ps (_mm_and_ps (m, ifSet), _mm_andnot_ps (m, ifClear)); }
};

// A pair of floats in the low two lanes; the high two are zero or hold whatever the operations
// made of zeros, and no mask looks at them.
template <>
struct Sse2Lanes::Operations<float, 2> : Sse2FloatLanes
{
    static Register set (float low, float high) noexcept { return _mm_setr_ps (low, high, 0.0f, 0.0f); }
    static Register load (const float* source) noexcept { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (source))); }
    static void store (Register r, float* destination) noexcept { _mm_store_sd (reinterpret_cast<double*> (destination), _mm_castps_pd (r)); }
    static float low (Register r) noexcept { return _mm_cvtss_f32 (r); }
    static float high (Register r) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (r, r, _MM_SHUFFLE (1, 1, 1, 1))); }
    static Register convert (__m128d doublePair) noexcept { return _mm_cvtpd_ps (doublePair); }

    static bool all (Mask m) noexcept { return (_mm_movemask_ps (m) & 0x3) == 0x3; }
    static bool any (Mask m) noexcept { return (_mm_movemask_ps (m) & 0x3) != 0; }
};

template <>
struct Sse2Lanes::Operations<float, 4> : Sse2FloatLanes
{
    static Register set (float a, float b, float c, float d) noexcept { return _mm_setr_ps (a, b, c, d); }
    static Register load (const float* source) noexcept { return _mm_loadu_ps (source); }
    static void store (Register r, float* destination) noexcept { _mm_storeu_ps (destination, r); }
    static Register convert (__m128i integers) noexcept { return _mm_cvtepi32_ps (integers); }

    static bool all (Mask m) noexcept { return _mm_movemask_ps (m) == 0xf; }
    static bool any (Mask m) noexcept { return _mm_movemask_ps (m) != 0; }

    static void transpose (Register& row0, Register& row1, Register& row2, Register& row3) noexcept { _MM_TRANSPOSE4_PS (row0, row1, row2, row3); }

    // The two floats at each of the four sources: the first of each in `firsts`, the second in
    // `seconds`, lane k from sources[k].
    static void gatherPairs (const float* const (&sources)[4], Register& firsts, Register& seconds) noexcept
    {
        const Register pairs01 = _mm_movelh_ps (Operations<float, 2>::load (sources[0]), Operations<float, 2>::load (sources[1]));
        const Register pairs23 = _mm_movelh_ps (Operations<float, 2>::load (sources[2]), Operations<float, 2>::load (sources[3]));
        firsts = _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (2, 0, 2, 0));
        seconds = _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (3, 1, 3, 1));
    }
};

template <>
struct Sse2Lanes::Operations<std::int32_t, 4>
{
    using Register = __m128i;
    using Mask = __m128i;

    static Register set (std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) noexcept { return _mm_setr_epi32 (a, b, c, d); }
    static Register broadcast (std::int32_t value) noexcept { return _mm_set1_epi32 (value); }
    static Register load (const std::int32_t* source) noexcept { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source)); }
    static void store (Register r, std::int32_t* destination) noexcept { _mm_storeu_si128 (reinterpret_cast<__m128i*> (destination), r); }
    // Truncates toward zero; a NaN, or a value no int32 holds, gives the lowest int32.
    static Register convert (__m128 floats) noexcept { return _mm_cvttps_epi32 (floats); }

    static Register add (Register a, Register b) noexcept { return _mm_add_epi32 (a, b); }
    static Register subtract (Register a, Register b) noexcept { return _mm_sub_epi32 (a, b); }

    static Mask lessThan (Register a, Register b) noexcept { return _mm_cmplt_epi32 (a, b); }
    static Mask greaterThan (Register a, Register b) noexcept { return _mm_cmpgt_epi32 (a, b); }
    static Mask both (Mask a, Mask b) noexcept { return _mm_and_si128 (a, b); }
    static Mask either (Mask a, Mask b) noexcept { return _mm_or_si128 (a, b); }
    static bool all (Mask m) noexcept { return _mm_movemask_ps (_mm_castsi128_ps (m)) == 0xf; }
    static bool any (Mask m) noexcept { return _mm_movemask_ps (_mm_castsi128_ps (m)) != 0; }
    static Register select (Mask m, Register ifSet, Register ifClear) noexcept { return _mm_or_si128 (_mm_and_si128 (m, ifSet), _mm_andnot_si128 (m, ifClear)); }
};
} // namespace pedal
#endif
