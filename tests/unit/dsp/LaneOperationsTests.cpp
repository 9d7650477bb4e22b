#include "pedal/dsp/simd/Lanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace pedal;

// Every lane operation of every instruction set, lane by lane against the scalar expression it
// stands for, over values that tell implementations apart: NaNs (quiet, signalling, with a
// payload, negative), both zeros, denormals, the extremes, infinities, integers' edges and
// ordinary values. Every set meets the same expectations, so the scalar set and the vector sets
// give the same bits, and an engine built on either renders the same output.
//
// How NaNs are held to account, operation by operation:
// - Moving values (load, store, of, broadcast, low and high, transpose, gatherPairs), selecting,
//   magnitude and copySign work on bits: a NaN keeps its sign and payload exactly.
// - minimum (a, b) is a where a < b, else b, the same bits whatever a NaN holds. This is SSE2's
//   rule; NEON's own minimum returns a NaN instead, so a NEON set must select. The engine relies
//   on it: the saturation clamps a NaN sample's magnitude to a finite table index this way.
// - Comparisons are false in a lane with a NaN, as in C++.
// - Arithmetic and conversions between floating types give a NaN from a NaN, but which payload
//   and sign are not held: IEEE 754 leaves them open, x86 keeps the first NaN operand's while ARM
//   in default-NaN mode answers its one default NaN, and a compiler may swap the operands of a
//   scalar + or *. The engine never reads a NaN's payload; it only lets a NaN pass or notices it.
// - A float converted to an integer is truncated; a NaN, or a value no int32 holds, gives the
//   lowest int32, x86's answer, which the scalar set gives in place of the cast's undefined one.
// Denormals are kept as the processor computes them by default; the plug-in flushes them to zero
// in its audio callback, which changes every set's arithmetic alike where the sets share the
// processor's floating-point unit.
namespace
{
// Bit patterns of NaNs that differ from the default one: a signalling NaN, a quiet NaN with a
// payload, and negative quiet NaNs.
template <typename T>
std::vector<T> nansWithPayloads()
{
    if constexpr (std::is_same_v<T, float>)
        return { std::bit_cast<float> (0x7f800001u), std::bit_cast<float> (0x7fc12345u), std::bit_cast<float> (0xffc00000u) };
    else
        return { std::bit_cast<double> (0x7ff0000000000001ull), std::bit_cast<double> (0x7ff8000123456789ull),
                 std::bit_cast<double> (0xfff8000000000000ull) };
}

template <typename T>
std::vector<T> tableOfValues()
{
    using limits = std::numeric_limits<T>;
    if constexpr (std::is_integral_v<T>)
    {
        // Around zero, the ends of the range (where sums wrap), and integers a float cannot hold
        // (2^24 + 1 rounds to even).
        return { 0, 1, -1, 7, -8, 1000, -1000, 16777217, -16777219, 123456789, limits::max(), limits::min(), limits::max() - 1,
                 limits::min() + 1 };
    }
    else
    {
        std::vector<T> values { limits::quiet_NaN(),
                                T (0),
                                -T (0),
                                limits::denorm_min(),
                                -limits::denorm_min(),
                                limits::min() - limits::denorm_min(), // the largest denormal
                                limits::min(),
                                -limits::min(),
                                T (1),
                                T (-1),
                                T (0.5),
                                T (1) / T (3),
                                T (-2.5),
                                T (0x1p-13),
                                T (10),
                                T (12345.678),
                                T (-0.999999),
                                T (1e-20),
                                T (1e30),
                                T (-3e38),
                                limits::max(),
                                limits::lowest(),
                                limits::infinity(),
                                -limits::infinity(),
                                // The edges of int32 as floats: the largest float below 2^31, 2^31
                                // itself, -2^31 and the next float below it.
                                T (2147483520.0),
                                T (2147483648.0),
                                T (-2147483648.0),
                                T (-2147483904.0) };
        if constexpr (std::is_same_v<T, double>)
        {
            // Doubles a float cannot hold: rounded, overflowing and underflowing when narrowed.
            for (double d : { 0.1, 1e-310, 1e300, -4e38, 1e-50, 1.0 + 0x1p-24, 1.0 + 0x1p-24 + 0x1p-52 })
                values.push_back (d);
        }
        for (T nan : nansWithPayloads<T>())
            values.push_back (nan);
        return values;
    }
}

template <typename T>
auto bitsOf (T value)
{
    if constexpr (sizeof (T) == 8)
        return std::bit_cast<std::uint64_t> (value);
    else
        return std::bit_cast<std::uint32_t> (value);
}

template <typename T>
bool isNaNValue (T value)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::isnan (value);
    else
        return false;
}

enum class NaNs
{
    exact,        // a NaN result keeps its sign and payload
    anyPayload    // a NaN result is only required to be a NaN
};

template <typename T>
::testing::AssertionResult same (T expected, T actual, NaNs nans)
{
    const bool agree = bitsOf (expected) == bitsOf (actual) || (nans == NaNs::anyPayload && isNaNValue (expected) && isNaNValue (actual));
    if (agree)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << " (bits " << std::hex << bitsOf (expected) << "), got " << actual
                                         << " (bits " << bitsOf (actual) << ")";
}

template <typename LaneType, typename T, std::size_t count>
LaneType loaded (const std::array<T, count>& values)
{
    return LaneType::load (values.data());
}

// Lanes::of with the array's values, first to last.
template <typename LaneType, typename T, std::size_t count>
LaneType ofValues (const std::array<T, count>& values)
{
    return [&values]<std::size_t... k> (std::index_sequence<k...>) { return LaneType::of (values[k]...); }(std::make_index_sequence<count>());
}

template <typename T, int count, typename LaneType>
std::array<T, count> stored (LaneType lanes)
{
    std::array<T, count> values;
    lanes.store (values.data());
    return values;
}

// Lane k of the result takes table[(first + k * stride) mod size], so that over every first
// index each lane meets every value, beside different values in the other lanes.
template <typename T, int count>
std::array<T, count> spread (const std::vector<T>& table, std::size_t first, std::size_t stride)
{
    std::array<T, count> values;
    for (std::size_t k = 0; k < (std::size_t) count; ++k)
        values[k] = table[(first + k * stride) % table.size()];
    return values;
}

// Runs check (a, b) for every pair of values of the table, a and b spread over the lanes
// differently, so that every lane meets every pair.
template <typename T, int count, typename Check>
void forEveryPair (Check&& check)
{
    const auto table = tableOfValues<T>();
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = 0; j < table.size(); ++j)
            check (spread<T, count> (table, i, 1), spread<T, count> (table, j, 3));
}

// A lane operation of two operands against the scalar expression, lane by lane, for every pair.
template <typename T, int count, typename InstructionSet, typename LaneOperation, typename ScalarOperation>
void expectLanewise (const char* name, LaneOperation&& laneOperation, ScalarOperation&& scalarOperation, NaNs nans)
{
    using L = Lanes<T, count, InstructionSet>;
    forEveryPair<T, count> ([&] (const std::array<T, count>& a, const std::array<T, count>& b) {
        const auto result = stored<T, count> (laneOperation (loaded<L> (a), loaded<L> (b)));
        for (std::size_t k = 0; k < (std::size_t) count; ++k)
            ASSERT_TRUE (same<T> (scalarOperation (a[k], b[k]), result[k], nans)) << name << " (" << a[k] << ", " << b[k] << ") in lane " << k;
    });
}

// Integer sums wrap round, as the machine's do (a scalar int's overflow is undefined).
template <typename T>
T wrappingSum (T a, T b)
{
    return (T) ((std::make_unsigned_t<T>) a + (std::make_unsigned_t<T>) b);
}
template <typename T>
T wrappingDifference (T a, T b)
{
    return (T) ((std::make_unsigned_t<T>) a - (std::make_unsigned_t<T>) b);
}

// The lane types the engine uses, each checked on every instruction set.
template <typename InstructionSet, typename Check>
void forEveryLaneType (Check&& check)
{
    check.template operator()<double, 2, InstructionSet>();
    check.template operator()<float, 2, InstructionSet>();
    check.template operator()<float, 4, InstructionSet>();
    check.template operator()<std::int32_t, 4, InstructionSet>();
}

template <typename InstructionSet, typename Check>
void forEveryFloatingLaneType (Check&& check)
{
    check.template operator()<double, 2, InstructionSet>();
    check.template operator()<float, 2, InstructionSet>();
    check.template operator()<float, 4, InstructionSet>();
}

template <typename InstructionSet>
class LaneOperations : public ::testing::Test
{
};

using InstructionSets = ::testing::Types<ScalarLanes
#if PEDAL_HAS_SSE2
                                         ,
                                         Sse2Lanes
#endif
#if PEDAL_HAS_NEON
                                         ,
                                         NeonLanes
#endif
                                         >;

struct InstructionSetName
{
    template <typename InstructionSet>
    static std::string GetName (int)
    {
    #if PEDAL_HAS_SSE2
        if constexpr (std::is_same_v<InstructionSet, Sse2Lanes>)
            return "Sse2";
    #endif
    #if PEDAL_HAS_NEON
        if constexpr (std::is_same_v<InstructionSet, NeonLanes>)
            return "Neon";
    #endif
        return "Scalar";
    }
};
} // namespace

TYPED_TEST_SUITE (LaneOperations, InstructionSets, InstructionSetName);

TYPED_TEST (LaneOperations, MoveValuesBitForBit)
{
    forEveryLaneType<TypeParam> ([]<typename T, int count, typename InstructionSet>() {
        using L = Lanes<T, count, InstructionSet>;
        const auto table = tableOfValues<T>();
        for (std::size_t i = 0; i < table.size(); ++i)
        {
            const auto values = spread<T, count> (table, i, 5);
            const L byLoad = L::load (values.data());
            const L byOf = ofValues<L> (values);
            const auto fromLoad = stored<T, count> (byLoad);
            const auto fromOf = stored<T, count> (byOf);
            const auto broadcast = stored<T, count> (L::broadcast (table[i]));
            const auto implicitBroadcast = stored<T, count> (L (table[i]));
            for (std::size_t k = 0; k < (std::size_t) count; ++k)
            {
                EXPECT_TRUE (same (values[k], fromLoad[k], NaNs::exact)) << "load and store, lane " << k;
                EXPECT_TRUE (same (values[k], fromOf[k], NaNs::exact)) << "of, lane " << k;
                EXPECT_TRUE (same (table[i], broadcast[k], NaNs::exact)) << "broadcast, lane " << k;
                EXPECT_TRUE (same (table[i], implicitBroadcast[k], NaNs::exact)) << "a scalar as lanes, lane " << k;
            }
            if constexpr (count == 2)
            {
                EXPECT_TRUE (same (values[0], byLoad.low(), NaNs::exact)) << "low";
                EXPECT_TRUE (same (values[1], byLoad.high(), NaNs::exact)) << "high";
            }
        }
    });
}

TYPED_TEST (LaneOperations, StoreWritesItsLanesAndNothingBeyond)
{
    forEveryLaneType<TypeParam> ([]<typename T, int count, typename InstructionSet>() {
        const T sentinel = T (99);
        std::array<T, count + 2> destination;
        destination.fill (sentinel);
        std::array<T, count> ascending;
        for (int k = 0; k < count; ++k)
            ascending[(std::size_t) k] = T (k + 1);
        ofValues<Lanes<T, count, InstructionSet>> (ascending).store (destination.data() + 1);
        EXPECT_EQ (destination.front(), sentinel);
        EXPECT_EQ (destination.back(), sentinel);
        for (int k = 0; k < count; ++k)
            EXPECT_EQ (destination[(std::size_t) k + 1], T (k + 1));
    });
}

TYPED_TEST (LaneOperations, TransposeAndGatherPairsRearrangeBitForBit)
{
    using L = Lanes<float, 4, TypeParam>;
    const auto table = tableOfValues<float>();
    for (std::size_t first = 0; first < table.size(); ++first)
    {
        std::array<std::array<float, 4>, 4> rows;
        for (std::size_t r = 0; r < 4; ++r)
            rows[r] = spread<float, 4> (table, first + 4 * r, 1);

        L row0 = loaded<L> (rows[0]), row1 = loaded<L> (rows[1]), row2 = loaded<L> (rows[2]), row3 = loaded<L> (rows[3]);
        L::transpose (row0, row1, row2, row3);
        const std::array<std::array<float, 4>, 4> columns { stored<float, 4> (row0), stored<float, 4> (row1), stored<float, 4> (row2),
                                                            stored<float, 4> (row3) };
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t c = 0; c < 4; ++c)
                EXPECT_TRUE (same (rows[r][c], columns[c][r], NaNs::exact)) << "row " << r << ", column " << c;

        const float* const pairs[4] = { rows[0].data(), rows[1].data() + 2, rows[2].data() + 1, rows[3].data() };
        const auto [firsts, seconds] = L::gatherPairs (pairs);
        const auto gatheredFirsts = stored<float, 4> (firsts);
        const auto gatheredSeconds = stored<float, 4> (seconds);
        for (std::size_t k = 0; k < 4; ++k)
        {
            EXPECT_TRUE (same (pairs[k][0], gatheredFirsts[k], NaNs::exact)) << "first of pair " << k;
            EXPECT_TRUE (same (pairs[k][1], gatheredSeconds[k], NaNs::exact)) << "second of pair " << k;
        }
    }
}

TYPED_TEST (LaneOperations, ArithmeticRoundsEachLaneAsTheScalarExpression)
{
    forEveryLaneType<TypeParam> ([]<typename T, int count, typename InstructionSet>() {
        if constexpr (std::is_integral_v<T>)
        {
            expectLanewise<T, count, InstructionSet> ("+", [] (auto a, auto b) { return a + b; }, wrappingSum<T>, NaNs::exact);
            expectLanewise<T, count, InstructionSet> ("-", [] (auto a, auto b) { return a - b; }, wrappingDifference<T>, NaNs::exact);
        }
        else
        {
            expectLanewise<T, count, InstructionSet> ("+", [] (auto a, auto b) { return a + b; }, [] (T a, T b) { return a + b; }, NaNs::anyPayload);
            expectLanewise<T, count, InstructionSet> ("-", [] (auto a, auto b) { return a - b; }, [] (T a, T b) { return a - b; }, NaNs::anyPayload);
            expectLanewise<T, count, InstructionSet> ("*", [] (auto a, auto b) { return a * b; }, [] (T a, T b) { return a * b; }, NaNs::anyPayload);
            expectLanewise<T, count, InstructionSet> ("/", [] (auto a, auto b) { return a / b; }, [] (T a, T b) { return a / b; }, NaNs::anyPayload);
        }
    });
}

TYPED_TEST (LaneOperations, MinimumMagnitudeAndCopySignKeepEveryBit)
{
    forEveryFloatingLaneType<TypeParam> ([]<typename T, int count, typename InstructionSet>() {
        expectLanewise<T, count, InstructionSet> (
            "minimum", [] (auto a, auto b) { return minimum (a, b); }, [] (T a, T b) { return a < b ? a : b; }, NaNs::exact);
        expectLanewise<T, count, InstructionSet> (
            "magnitude", [] (auto a, auto) { return magnitude (a); }, [] (T a, T) { return std::bit_cast<T> (bitsOf (a) & ~bitsOf (-T (0))); },
            NaNs::exact);
        expectLanewise<T, count, InstructionSet> (
            "copySign", [] (auto a, auto b) { return copySign (a, b); },
            [] (T a, T b) { return std::bit_cast<T> ((bitsOf (a) & ~bitsOf (-T (0))) | (bitsOf (b) & bitsOf (-T (0)))); }, NaNs::exact);
    });
}

// A mask is seen through what it selects and through all() and any().
TYPED_TEST (LaneOperations, ComparisonsSelectAsTheScalarConditions)
{
    forEveryLaneType<TypeParam> ([]<typename T, int count, typename InstructionSet>() {
        using L = Lanes<T, count, InstructionSet>;
        const auto expectMask = [] (const char* name, const std::array<T, count>& a, const std::array<T, count>& b, typename L::Mask mask,
                                    const auto& condition) {
            const auto selected = stored<T, count> (select (mask, loaded<L> (a), loaded<L> (b)));
            bool all = true, any = false;
            for (std::size_t k = 0; k < (std::size_t) count; ++k)
            {
                const bool holds = condition (a[k], b[k]);
                all = all && holds;
                any = any || holds;
                ASSERT_TRUE (same (holds ? a[k] : b[k], selected[k], NaNs::exact)) << name << " (" << a[k] << ", " << b[k] << ") in lane " << k;
            }
            ASSERT_EQ (mask.all(), all) << name;
            ASSERT_EQ (mask.any(), any) << name;
        };

        forEveryPair<T, count> ([&] (const std::array<T, count>& a, const std::array<T, count>& b) {
            const L x = loaded<L> (a), y = loaded<L> (b);
            expectMask ("<", a, b, x < y, [] (T p, T q) { return p < q; });
            expectMask (">", a, b, x > y, [] (T p, T q) { return p > q; });
            expectMask ("< or >", a, b, (x < y) | (x > y), [] (T p, T q) { return p < q || p > q; });
            expectMask ("< and < 1", a, b, (x < y) & (x < T (1)), [] (T p, T q) { return p < q && p < T (1); });
            if constexpr (std::is_floating_point_v<T>)
            {
                expectMask ("is NaN", a, b, isNaN (x), [] (T p, T) { return std::isnan (p); });
                // Lanes computed from others, not only loaded ones: no lane beyond the count
                // (a pair's in a register of four) may count.
                expectMask ("quotient is NaN", a, b, isNaN (x / y), [] (T p, T q) { return std::isnan (p / q); });
            }
        });
    });
}

TYPED_TEST (LaneOperations, EitherMagnitudeAboveIgnoresNaN)
{
    forEveryFloatingLaneType<TypeParam> ([]<typename T, int count, typename InstructionSet>() {
        const auto table = tableOfValues<T>();
        for (std::size_t i = 0; i < table.size(); ++i)
            for (const T limit : table)
            {
                const auto values = spread<T, count> (table, i, 7);
                bool above = false;
                for (const T value : values)
                    above = above || std::abs (value) > limit;
                const auto lanes = loaded<Lanes<T, count, InstructionSet>> (values);
                ASSERT_EQ (lanes.eitherMagnitudeAbove (limit), above) << "limit " << limit;
            }
    });
}

TYPED_TEST (LaneOperations, ConversionsRoundAsCasts)
{
    const auto expectConversion = []<typename From, typename To, int count> (const auto& cast, NaNs nans) {
        const auto table = tableOfValues<From>();
        for (std::size_t i = 0; i < table.size(); ++i)
        {
            const auto values = spread<From, count> (table, i, 3);
            const auto converted = stored<To, count> (Lanes<To, count, TypeParam>::convertedFrom (loaded<Lanes<From, count, TypeParam>> (values)));
            for (std::size_t k = 0; k < (std::size_t) count; ++k)
                ASSERT_TRUE (same<To> (cast (values[k]), converted[k], nans)) << values[k] << " in lane " << k;
        }
    };

    expectConversion.template operator()<float, double, 2> ([] (float f) { return (double) f; }, NaNs::anyPayload);
    expectConversion.template operator()<double, float, 2> ([] (double d) { return (float) d; }, NaNs::anyPayload);
    expectConversion.template operator()<std::int32_t, float, 4> ([] (std::int32_t n) { return (float) n; }, NaNs::exact);
    expectConversion.template operator()<float, std::int32_t, 4> (
        [] (float f) {
            const bool fits = f >= -2147483648.0f && f < 2147483648.0f;
            return fits ? (std::int32_t) f : std::numeric_limits<std::int32_t>::min();
        },
        NaNs::exact);
}
