#pragma once

#include "NeonLanes.h"
#include "ScalarLanes.h"
#include "Sse2Lanes.h"

#include <array>
#include <cstdint>

namespace pedal
{
// The instruction set the lanes run on: SSE2 where the processor has it (the x86-64 baseline),
// NEON on 64-bit ARM, scalars elsewhere, or everywhere when PEDAL_SCALAR_LANES is defined to 1 (a
// build that checks the vector sets against the scalar one end to end). Another instruction set
// is one more file of operations, named here.
#if PEDAL_HAS_SSE2 && ! PEDAL_SCALAR_LANES
using NativeLanes = Sse2Lanes;
#elif PEDAL_HAS_NEON && ! PEDAL_SCALAR_LANES
using NativeLanes = NeonLanes;
#else
using NativeLanes = ScalarLanes;
#endif

// `count` values of type T computed lane by lane, through the operations of an instruction set
// (double pairs, float pairs and fours, and fours of 32-bit integers). Each lane goes through
// exactly the operations a scalar expression would, so a sum of products written with lanes
// rounds exactly as the same sum written with scalars, on every instruction set; the few results
// a scalar expression leaves open are fixed by the operation sets (a minimum with a NaN, a
// conversion of a value no integer holds). A scalar stands for itself in every lane, so that
// constants read as in the scalar expression.
template <typename T, int count, typename InstructionSet = NativeLanes>
class Lanes
{
    using Operations = typename InstructionSet::template Operations<T, count>;

public:
    // Which lanes a comparison held in.
    class Mask
    {
    public:
        bool all() const noexcept { return Operations::all (bits); }
        bool any() const noexcept { return Operations::any (bits); }

        friend Mask operator& (Mask a, Mask b) noexcept { return Mask (Operations::both (a.bits, b.bits)); }
        friend Mask operator| (Mask a, Mask b) noexcept { return Mask (Operations::either (a.bits, b.bits)); }

    private:
        friend class Lanes;
        explicit Mask (typename Operations::Mask laneBits) noexcept : bits (laneBits) {}
        typename Operations::Mask bits;
    };

    Lanes() noexcept = default;
    Lanes (T value) noexcept : lanes (Operations::broadcast (value)) {}

    template <typename... Values>
        requires (sizeof...(Values) == count)
    static Lanes of (Values... values) noexcept
    {
        return Lanes (Operations::set ((T) values...));
    }
    static Lanes broadcast (T value) noexcept { return Lanes (value); }

    // The values at source[0] (the first lane) to source[count - 1].
    static Lanes load (const T* source) noexcept { return Lanes (Operations::load (source)); }

    // Writes the first lane to destination[0], and so on.
    void store (T* destination) const noexcept { Operations::store (lanes, destination); }

    T low() const noexcept
        requires (count == 2)
    {
        return Operations::low (lanes);
    }
    T high() const noexcept
        requires (count == 2)
    {
        return Operations::high (lanes);
    }

    // Each lane converted as a cast would: floats to doubles exactly, doubles to floats and
    // integers to floats rounded to nearest, floats to integers truncated toward zero (a NaN, or a
    // value no integer of T holds, gives T's lowest value).
    template <typename From>
    static Lanes convertedFrom (Lanes<From, count, InstructionSet> from) noexcept
    {
        return Lanes (Operations::convert (from.lanes));
    }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return Lanes (Operations::add (a.lanes, b.lanes)); }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return Lanes (Operations::subtract (a.lanes, b.lanes)); }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return Lanes (Operations::multiply (a.lanes, b.lanes)); }
    friend Lanes operator/ (Lanes a, Lanes b) noexcept { return Lanes (Operations::divide (a.lanes, b.lanes)); }

    // a where a < b, else b: a NaN in either lane gives b's lane.
    friend Lanes minimum (Lanes a, Lanes b) noexcept { return Lanes (Operations::minimum (a.lanes, b.lanes)); }
    friend Lanes magnitude (Lanes a) noexcept { return Lanes (Operations::magnitude (a.lanes)); }
    friend Lanes copySign (Lanes magnitudeOf, Lanes signOf) noexcept { return Lanes (Operations::copySign (magnitudeOf.lanes, signOf.lanes)); }

    // Comparisons as a scalar's: false in a lane that holds a NaN.
    friend Mask operator< (Lanes a, Lanes b) noexcept { return maskOf (Operations::lessThan (a.lanes, b.lanes)); }
    friend Mask operator> (Lanes a, Lanes b) noexcept { return maskOf (Operations::greaterThan (a.lanes, b.lanes)); }
    friend Mask isNaN (Lanes a) noexcept { return maskOf (Operations::isNaN (a.lanes)); }

    // ifSet's lane where the mask holds, ifClear's elsewhere, each bit for bit.
    friend Lanes select (Mask mask, Lanes ifSet, Lanes ifClear) noexcept { return Lanes (Operations::select (bitsOf (mask), ifSet.lanes, ifClear.lanes)); }

    // Whether any lane's magnitude is above the limit. A NaN lane is not, as with a scalar
    // comparison.
    bool eitherMagnitudeAbove (T limit) const noexcept { return (magnitude (*this) > limit).any(); }

    // Four rows of four made four columns: afterwards rows[k] holds the k-th lanes of what they
    // held.
    static void transpose (Lanes& row0, Lanes& row1, Lanes& row2, Lanes& row3) noexcept
        requires (count == 4)
    {
        Operations::transpose (row0.lanes, row1.lanes, row2.lanes, row3.lanes);
    }

    // The two values at each source, in two columns: lane k of the first is sources[k][0], of the
    // second sources[k][1].
    static std::array<Lanes, 2> gatherPairs (const T* const (&sources)[count]) noexcept
    {
        std::array<Lanes, 2> columns;
        Operations::gatherPairs (sources, columns[0].lanes, columns[1].lanes);
        return columns;
    }

private:
    template <typename, int, typename>
    friend class Lanes;

    explicit Lanes (typename Operations::Register values) noexcept : lanes (values) {}
    static Mask maskOf (typename Operations::Mask bits) noexcept { return Mask (bits); }
    static typename Operations::Mask bitsOf (Mask mask) noexcept { return mask.bits; }

    typename Operations::Register lanes;
};

template <typename T, typename InstructionSet = NativeLanes>
using LanePair = Lanes<T, 2, InstructionSet>;
template <typename T, typename InstructionSet = NativeLanes>
using LaneQuad = Lanes<T, 4, InstructionSet>;

using DoublePair = LanePair<double>;
using FloatPair = LanePair<float>;
using FloatQuad = LaneQuad<float>;
using IntQuad = LaneQuad<std::int32_t>;
} // namespace pedal
