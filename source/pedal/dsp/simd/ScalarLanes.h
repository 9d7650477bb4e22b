#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace pedal
{
// The lane operations (see Lanes.h) on plain scalars, one after another: for processors without a
// vector instruction set of ours, and for builds made to check that the vector sets' output is the
// scalar code's, bit for bit (PEDAL_SCALAR_LANES). Where the scalar expression leaves a result
// open (a cast of a value no int holds), the answer is the one the vector sets give.
struct ScalarLanes
{
    template <typename T, int count>
    struct Operations
    {
        using Register = std::array<T, count>;
        using Mask = std::array<bool, count>;

        template <typename... Values>
        static Register set (Values... values) noexcept
        {
            return { values... };
        }
        static Register broadcast (T value) noexcept { return lanewise ([value] (int) { return value; }); }
        static Register load (const T* source) noexcept { return lanewise ([source] (int i) { return source[i]; }); }
        static void store (const Register& r, T* destination) noexcept
        {
            for (int i = 0; i < count; ++i)
                destination[i] = r[(std::size_t) i];
        }
        static T low (const Register& r) noexcept { return r[0]; }
        static T high (const Register& r) noexcept { return r[1]; }

        template <typename From>
        static Register convert (const std::array<From, count>& from) noexcept
        {
            return lanewise ([&from] (int i) { return converted (from[(std::size_t) i]); });
        }

        static Register add (const Register& a, const Register& b) noexcept
        {
            return lanewise ([&] (int i) { return sum (at (a, i), at (b, i)); });
        }
        static Register subtract (const Register& a, const Register& b) noexcept
        {
            return lanewise ([&] (int i) { return difference (at (a, i), at (b, i)); });
        }
        static Register multiply (const Register& a, const Register& b) noexcept
        {
            return lanewise ([&] (int i) { return at (a, i) * at (b, i); });
        }
        static Register divide (const Register& a, const Register& b) noexcept
        {
            return lanewise ([&] (int i) { return at (a, i) / at (b, i); });
        }
        // The first unless it is less, so that a NaN in either gives the second, as a vector
        // minimum does.
        static Register minimum (const Register& a, const Register& b) noexcept
        {
            return lanewise ([&] (int i) { return at (a, i) < at (b, i) ? at (a, i) : at (b, i); });
        }
        static Register magnitude (const Register& r) noexcept
        {
            return lanewise ([&] (int i) { return std::fabs (at (r, i)); });
        }
        static Register copySign (const Register& magnitudeOf, const Register& signOf) noexcept
        {
            return lanewise ([&] (int i) { return std::copysign (at (magnitudeOf, i), at (signOf, i)); });
        }

        static Mask lessThan (const Register& a, const Register& b) noexcept
        {
            return lanewise<Mask> ([&] (int i) { return at (a, i) < at (b, i); });
        }
        static Mask greaterThan (const Register& a, const Register& b) noexcept
        {
            return lanewise<Mask> ([&] (int i) { return at (a, i) > at (b, i); });
        }
        static Mask isNaN (const Register& r) noexcept
        {
            return lanewise<Mask> ([&] (int i) { return std::isnan (at (r, i)); });
        }
        static Mask both (const Mask& a, const Mask& b) noexcept
        {
            return lanewise<Mask> ([&] (int i) { return at (a, i) && at (b, i); });
        }
        static Mask either (const Mask& a, const Mask& b) noexcept
        {
            return lanewise<Mask> ([&] (int i) { return at (a, i) || at (b, i); });
        }
        static bool all (const Mask& m) noexcept
        {
            bool allSet = true;
            for (bool lane : m)
                allSet = allSet && lane;
            return allSet;
        }
        static bool any (const Mask& m) noexcept
        {
            bool anySet = false;
            for (bool lane : m)
                anySet = anySet || lane;
            return anySet;
        }
        static Register select (const Mask& m, const Register& ifSet, const Register& ifClear) noexcept
        {
            return lanewise ([&] (int i) { return at (m, i) ? at (ifSet, i) : at (ifClear, i); });
        }

        static void transpose (Register& row0, Register& row1, Register& row2, Register& row3) noexcept
        {
            static_assert (count == 4);
            const std::array<Register, 4> rows { row0, row1, row2, row3 };
            Register* const columns[4] = { &row0, &row1, &row2, &row3 };
            for (std::size_t column = 0; column < 4; ++column)
                for (std::size_t row = 0; row < 4; ++row)
                    (*columns[column])[row] = rows[row][column];
        }

        static void gatherPairs (const T* const (&sources)[count], Register& firsts, Register& seconds) noexcept
        {
            firsts = lanewise ([&sources] (int i) { return sources[i][0]; });
            seconds = lanewise ([&sources] (int i) { return sources[i][1]; });
        }

    private:
        template <typename Lanes>
        static auto at (const Lanes& lanes, int i) noexcept
        {
            return lanes[(std::size_t) i];
        }

        // Values or mask bits, lane (i) in the i-th lane.
        template <typename Result = Register, typename Lane>
        static Result lanewise (Lane&& lane) noexcept
        {
            Result r;
            for (int i = 0; i < count; ++i)
                r[(std::size_t) i] = lane (i);
            return r;
        }

        // Integers wrap round, as the vector sets' do.
        static T sum (T a, T b) noexcept
        {
            if constexpr (std::is_integral_v<T>)
                return (T) ((std::make_unsigned_t<T>) a + (std::make_unsigned_t<T>) b);
            else
                return a + b;
        }
        static T difference (T a, T b) noexcept
        {
            if constexpr (std::is_integral_v<T>)
                return (T) ((std::make_unsigned_t<T>) a - (std::make_unsigned_t<T>) b);
            else
                return a - b;
        }

        // A cast, except that a float no T holds (NaN among them) becomes T's lowest value, as the
        // vector conversions answer, where the cast's result would be undefined.
        template <typename From>
        static T converted (From value) noexcept
        {
            if constexpr (std::is_integral_v<T> && std::is_floating_point_v<From>)
            {
                constexpr auto bound = (From) std::numeric_limits<T>::max() + (From) 1;
                if (! (value >= -bound && value < bound))
                    return std::numeric_limits<T>::min();
            }
            return (T) value;
        }
    };
};
} // namespace pedal
