#include "products/vornhale/model/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace vornhale;

namespace
{
// Distance in representable floats between two finite values of the same sign.
std::int64_t ulpDistance (float a, float b)
{
    std::int32_t ia, ib;
    std::memcpy (&ia, &a, sizeof (float));
    std::memcpy (&ib, &b, sizeof (float));
    return std::abs ((std::int64_t) ia - (std::int64_t) ib);
}
} // namespace

TEST (Saturation, AgreesWithTheHyperbolicTangentToWithinOneFloatUlp)
{
    // Geometric sweep from 1e-12 to 30, both signs, against tanh in double rounded once.
    for (double magnitude = 1e-12; magnitude < 30.0; magnitude *= 1.0007)
        for (double sign : { 1.0, -1.0 })
        {
            const auto x = (float) (sign * magnitude);
            const auto exact = (float) std::tanh ((double) x);
            ASSERT_LE (ulpDistance (saturate (x), exact), 1) << "x " << x;
        }
}

TEST (Saturation, KeepsTheEdgesOfTheFunction)
{
    EXPECT_EQ (saturate (0.0f), 0.0f);
    EXPECT_EQ (saturate (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (saturate (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_EQ (saturate (-1e30f), -1.0f);
    EXPECT_TRUE (std::isnan (saturate (std::numeric_limits<float>::quiet_NaN())));
}

TEST (Saturation, RunsGiveTheSameBitsAsSingleSamples)
{
    // Float bit patterns spread over the whole space (both signs, subnormals, the linear, curved
    // and limited ranges, NaNs), then the ranges' edges and infinities. The odd count leaves a
    // sample for the scalar tail.
    std::vector<float> run;
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 65521)
    {
        const auto pattern = (std::uint32_t) bits;
        float x;
        std::memcpy (&x, &pattern, sizeof (float));
        run.push_back (x);
    }
    const float infinity = std::numeric_limits<float>::infinity();
    for (float edge : { infinity, 10.0f, std::nextafter (10.0f, infinity), 0x1p-13f, std::nextafter (0x1p-13f, 0.0f), 0.0f,
                        std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::quiet_NaN() })
    {
        run.push_back (edge);
        run.push_back (-edge);
    }
    if (run.size() % 2 == 0)
        run.pop_back();

    auto saturated = run;
    saturateInPlace (saturated.data(), (int) saturated.size());

    for (std::size_t i = 0; i < run.size(); ++i)
    {
        const float expected = saturate (run[i]);
        ASSERT_EQ (std::memcmp (&saturated[i], &expected, sizeof (float)), 0) << "x " << run[i];
    }
}
