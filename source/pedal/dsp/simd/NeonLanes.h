#pragma once

// PEDAL_HAS_NEON is 1 on 64-bit ARM (AArch64), where NEON is part of the architecture and holds
// doubles as well as floats. 32-bit ARM's NEON has no double lanes: the scalar operations stand in.
#if defined(__aarch64__) || defined(_M_ARM64)
    #include <arm_neon.h>
    #define PEDAL_HAS_NEON 1
#else
    #define PEDAL_HAS_NEON 0
#endif

#if PEDAL_HAS_NEON
    #include <cstdint>
    #include <limits>

namespace pedal
{
// The lane operations (see Lanes.h) on AArch64's NEON registers: doubles two at a time, floats and
// 32-bit integers four at a time, and a pair of floats in the low two of four lanes, as on SSE2.
// A mask holds all ones in a lane where a comparison held and zeros elsewhere.
//
// Where NEON's own instruction answers differently from SSE2, the operation is built so that it
// answers as SSE2 (and the scalar set) do: the minimum selects rather than using FMIN, which
// returns a NaN; a conversion to integers of a value no int32 holds gives the lowest int32 instead
// of saturating. Magnitudes and signs are set bitwise, so that a NaN keeps its payload.
struct NeonLanes
{
    template <typename T, int count>
    struct Operations;
};

template <>
struct NeonLanes::Operations<double, 2>
{
    using Register = float64x2_t;
    using Mask = uint64x2_t;

    static Register set (double low, double high) noexcept
    {
        const double values[2] = { low, high };
        return vld1q_f64 (values);
    }
    static Register broadcast (double value) noexcept { return vdupq_n_f64 (value); }
    static Register load (const double* source) noexcept { return vld1q_f64 (source); }
    static void store (Register r, double* destination) noexcept { vst1q_f64 (destination, r); }
    static double low (Register r) noexcept { return vgetq_lane_f64 (r, 0); }
    static double high (Register r) noexcept { return vgetq_lane_f64 (r, 1); }
    static Register convert (float32x4_t floatPair) noexcept { return vcvt_f64_f32 (vget_low_f32 (floatPair)); }

    static Register add (Register a, Register b) noexcept { return vaddq_f64 (a, b); }
    static Register subtract (Register a, Register b) noexcept { return vsubq_f64 (a, b); }
    static Register multiply (Register a, Register b) noexcept { return vmulq_f64 (a, b); }
    static Register divide (Register a, Register b) noexcept { return vdivq_f64 (a, b); }
    static Register minimum (Register a, Register b) noexcept { return vbslq_f64 (vcltq_f64 (a, b), a, b); }
    static Register magnitude (Register r) noexcept { return vreinterpretq_f64_u64 (vbicq_u64 (vreinterpretq_u64_f64 (r), signBit())); }
    static Register copySign (Register magnitudeOf, Register signOf) noexcept { return vbslq_f64 (signBit(), signOf, magnitudeOf); }

    static Mask lessThan (Register a, Register b) noexcept { return vcltq_f64 (a, b); }
    static Mask greaterThan (Register a, Register b) noexcept { return vcgtq_f64 (a, b); }
    static Mask isNaN (Register r) noexcept { return vreinterpretq_u64_u32 (vmvnq_u32 (vreinterpretq_u32_u64 (vceqq_f64 (r, r)))); }
    static Mask both (Mask a, Mask b) noexcept { return vandq_u64 (a, b); }
    static Mask either (Mask a, Mask b) noexcept { return vorrq_u64 (a, b); }
    static bool all (Mask m) noexcept { return vminvq_u32 (vreinterpretq_u32_u64 (m)) != 0; }
    static bool any (Mask m) noexcept { return vmaxvq_u32 (vreinterpretq_u32_u64 (m)) != 0; }
    static Register select (Mask m, Register ifSet, Register ifClear) noexcept { return vbslq_f64 (m, ifSet, ifClear); }

private:
    static uint64x2_t signBit() noexcept { return vdupq_n_u64 (0x8000000000000000ull); }
};

// Four floats in a register, lane by lane: what a pair of floats and four floats have in common.
struct NeonFloatLanes
{
    using Register = float32x4_t;
    using Mask = uint32x4_t;

    static Register broadcast (float value) noexcept { return vdupq_n_f32 (value); }

    static Register add (Register a, Register b) noexcept { return vaddq_f32 (a, b); }
    static Register subtract (Register a, Register b) noexcept { return vsubq_f32 (a, b); }
    static Register multiply (Register a, Register b) noexcept { return vmulq_f32 (a, b); }
    static Register divide (Register a, Register b) noexcept { return vdivq_f32 (a, b); }
    static Register minimum (Register a, Register b) noexcept { return vbslq_f32 (vcltq_f32 (a, b), a, b); }
    static Register magnitude (Register r) noexcept { return vreinterpretq_f32_u32 (vbicq_u32 (vreinterpretq_u32_f32 (r), signBit())); }
    static Register copySign (Register magnitudeOf, Register signOf) noexcept { return vbslq_f32 (signBit(), signOf, magnitudeOf); }

    static Mask lessThan (Register a, Register b) noexcept { return vcltq_f32 (a, b); }
    static Mask greaterThan (Register a, Register b) noexcept { return vcgtq_f32 (a, b); }
    static Mask isNaN (Register r) noexcept { return vmvnq_u32 (vceqq_f32 (r, r)); }
    static Mask both (Mask a, Mask b) noexcept { return vandq_u32 (a, b); }
    static Mask either (Mask a, Mask b) noexcept { return vorrq_u32 (a, b); }
    static Register select (Mask m, Register ifSet, Register ifClear) noexcept { return vbslq_f32 (m, ifSet, ifClear); }

private:
    static uint32x4_t signBit() noexcept { return vdupq_n_u32 (0x80000000u); }
};

// A pair of floats in the low two lanes; the high two are zero or hold whatever the operations
// made of zeros, and no mask looks at them.
template <>
struct NeonLanes::Operations<float, 2> : NeonFloatLanes
{
    static Register set (float low, float high) noexcept
    {
        const float values[2] = { low, high };
        return load (values);
    }
    static Register load (const float* source) noexcept { return vcombine_f32 (vld1_f32 (source), vdup_n_f32 (0.0f)); }
    static void store (Register r, float* destination) noexcept { vst1_f32 (destination, vget_low_f32 (r)); }
    static float low (Register r) noexcept { return vgetq_lane_f32 (r, 0); }
    static float high (Register r) noexcept { return vgetq_lane_f32 (r, 1); }
    static Register convert (float64x2_t doublePair) noexcept { return vcombine_f32 (vcvt_f32_f64 (doublePair), vdup_n_f32 (0.0f)); }

    static bool all (Mask m) noexcept { return vminv_u32 (vget_low_u32 (m)) != 0; }
    static bool any (Mask m) noexcept { return vmaxv_u32 (vget_low_u32 (m)) != 0; }
};

template <>
struct NeonLanes::Operations<float, 4> : NeonFloatLanes
{
    static Register set (float a, float b, float c, float d) noexcept
    {
        const float values[4] = { a, b, c, d };
        return vld1q_f32 (values);
    }
    static Register load (const float* source) noexcept { return vld1q_f32 (source); }
    static void store (Register r, float* destination) noexcept { vst1q_f32 (destination, r); }
    static Register convert (int32x4_t integers) noexcept { return vcvtq_f32_s32 (integers); }

    static bool all (Mask m) noexcept { return vminvq_u32 (m) != 0; }
    static bool any (Mask m) noexcept { return vmaxvq_u32 (m) != 0; }

    static void transpose (Register& row0, Register& row1, Register& row2, Register& row3) noexcept
    {
        // Two rows interleaved: rows01.val[0] holds row0[0], row1[0], row0[2], row1[2], and
        // rows01.val[1] the odd lanes alike.
        const float32x4x2_t rows01 = vtrnq_f32 (row0, row1);
        const float32x4x2_t rows23 = vtrnq_f32 (row2, row3);
        row0 = vcombine_f32 (vget_low_f32 (rows01.val[0]), vget_low_f32 (rows23.val[0]));
        row1 = vcombine_f32 (vget_low_f32 (rows01.val[1]), vget_low_f32 (rows23.val[1]));
        row2 = vcombine_f32 (vget_high_f32 (rows01.val[0]), vget_high_f32 (rows23.val[0]));
        row3 = vcombine_f32 (vget_high_f32 (rows01.val[1]), vget_high_f32 (rows23.val[1]));
    }

    // The two floats at each of the four sources: the first of each in `firsts`, the second in
    // `seconds`, lane k from sources[k].
    static void gatherPairs (const float* const (&sources)[4], Register& firsts, Register& seconds) noexcept
    {
        const Register pairs01 = vcombine_f32 (vld1_f32 (sources[0]), vld1_f32 (sources[1]));
        const Register pairs23 = vcombine_f32 (vld1_f32 (sources[2]), vld1_f32 (sources[3]));
        firsts = vuzp1q_f32 (pairs01, pairs23);
        seconds = vuzp2q_f32 (pairs01, pairs23);
    }
};

template <>
struct NeonLanes::Operations<std::int32_t, 4>
{
    using Register = int32x4_t;
    using Mask = uint32x4_t;

    static Register set (std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) noexcept
    {
        const std::int32_t values[4] = { a, b, c, d };
        return vld1q_s32 (values);
    }
    static Register broadcast (std::int32_t value) noexcept { return vdupq_n_s32 (value); }
    static Register load (const std::int32_t* source) noexcept { return vld1q_s32 (source); }
    static void store (Register r, std::int32_t* destination) noexcept { vst1q_s32 (destination, r); }
    // Truncates toward zero; a NaN, or a value no int32 holds, gives the lowest int32. NEON's
    // conversion saturates (and gives 0 for a NaN), so those lanes are replaced.
    static Register convert (float32x4_t floats) noexcept
    {
        const uint32x4_t fits = vandq_u32 (vcgeq_f32 (floats, vdupq_n_f32 (-2147483648.0f)), vcltq_f32 (floats, vdupq_n_f32 (2147483648.0f)));
        return vbslq_s32 (fits, vcvtq_s32_f32 (floats), vdupq_n_s32 (std::numeric_limits<std::int32_t>::min()));
    }

    static Register add (Register a, Register b) noexcept { return vaddq_s32 (a, b); }
    static Register subtract (Register a, Register b) noexcept { return vsubq_s32 (a, b); }

    static Mask lessThan (Register a, Register b) noexcept { return vcltq_s32 (a, b); }
    static Mask greaterThan (Register a, Register b) noexcept { return vcgtq_s32 (a, b); }
    static Mask both (Mask a, Mask b) noexcept { return vandq_u32 (a, b); }
    static Mask either (Mask a, Mask b) noexcept { return vorrq_u32 (a, b); }
    static bool all (Mask m) noexcept { return vminvq_u32 (m) != 0; }
    static bool any (Mask m) noexcept { return vmaxvq_u32 (m) != 0; }
    static Register select (Mask m, Register ifSet, Register ifClear) noexcept { return vbslq_s32 (m, ifSet, ifClear); }
};
} // namespace pedal
#endif
