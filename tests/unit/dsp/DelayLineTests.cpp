#include "pedal/dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

using namespace pedal;

namespace
{
// An impulse written at time 6 into a line of 8, followed by zeros up to time 9: the line has
// wrapped, and a read trails the next write (time 10) by the delay.
template <DelayInterpolation interpolation>
DelayLine<interpolation> lineWithWrappedImpulse()
{
    DelayLine<interpolation> line;
    line.setSize (8);
    for (int time = 0; time <= 9; ++time)
        line.write (time == 6 ? 1.0f : 0.0f);
    return line;
}

TEST (DelayLine, ReadsBetweenSamplesAsItsInterpolationDrawsAcrossTheWrap)
{
    // Halfway between samples the cubic weighs its four neighbours −1/16, 9/16, 9/16, −1/16; a
    // straight line weighs the two nearest by their distance; whole delays read the sample itself.
    const struct
    {
        float delay, catmullRom, linear;
    } reads[] = { { 5.5f, -0.0625f, 0.0f }, { 4.5f, 0.5625f, 0.5f }, { 3.5f, 0.5625f, 0.5f }, { 2.5f, -0.0625f, 0.0f },
                  { 1.5f, 0.0f, 0.0f },     { 4.0f, 1.0f, 1.0f },    { 4.25f, 0.8671875f, 0.75f } };

    const auto cubic = lineWithWrappedImpulse<DelayInterpolation::catmullRom>();
    const auto straight = lineWithWrappedImpulse<DelayInterpolation::linear>();
    const auto whole = lineWithWrappedImpulse<DelayInterpolation::none>();

    for (const auto& read : reads)
    {
        EXPECT_FLOAT_EQ (cubic.read (read.delay), read.catmullRom) << "delay " << read.delay;
        EXPECT_FLOAT_EQ (straight.read (read.delay), read.linear) << "delay " << read.delay;
    }

    for (int delay = 1; delay <= 8; ++delay)
        EXPECT_EQ (whole.read ((float) delay), delay == 4 ? 1.0f : 0.0f) << "delay " << delay;
}

TEST (DelayLine, ProcessesWhatWasLastWrittenInPlaceAcrossTheWrap)
{
    DelayLine<DelayInterpolation::none> line;
    line.setSize (5);
    for (int time = 1; time <= 7; ++time)
        line.write ((float) time);

    // The last four writes (4, 5, 6, 7) lie at the end of the line and at its start.
    std::vector<int> runLengths;
    line.processLastWritten (4, [&] (float* samples, int numSamples)
    {
        runLengths.push_back (numSamples);
        for (int i = 0; i < numSamples; ++i)
            samples[i] *= 10.0f;
    });

    EXPECT_EQ (runLengths, (std::vector<int> { 2, 2 }));
    for (int delay = 1; delay <= 5; ++delay)
        EXPECT_EQ (line.read ((float) delay), (8.0f - (float) delay) * (delay <= 4 ? 10.0f : 1.0f)) << "delay " << delay;
}

TEST (DelayLine, ReadsFourAtOnceAsOneAtATime)
{
    // Two lines written in step, read at every write position with delays across the whole
    // line: at its ends, where the cubic reaches across the wrap, and clear of them.
    using Line = DelayLine<DelayInterpolation::catmullRom>;
    constexpr int size = 40;
    Line first, second;
    first.setSize (size);
    second.setSize (size);
    const std::array<const Line*, 4> lines = { &first, &second, &first, &second };

    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f), delay (1.0f, (float) size - 2.0f);

    for (int time = 0; time < 10 * size; ++time)
    {
        first.write (sample (random));
        second.write (sample (random));

        const std::array<float, 4> delays = { delay (random), delay (random), (float) (time % (size - 3) + 1), 1.5f + (float) (time % 7) };
        const auto together = Line::readFour (lines, delays);

        for (std::size_t k = 0; k < 4; ++k)
        {
            const float alone = lines[k]->read (delays[k]);
            ASSERT_EQ (std::memcmp (&together[k], &alone, sizeof (float)), 0) << "time " << time << ", delay " << delays[k];
        }
    }
}

TEST (DelayLine, ReadsAheadWhatReadsWillGiveAfterTheNextWrites)
{
    // Runs of reads taken ahead from every write position, for delays up to the line's length:
    // each must be what the read gives once the writes before it are made, bit for bit, across
    // the wrap and at the line's end, where the linear reads take the sample at the start.
    using Line = DelayLine<DelayInterpolation::linear>;
    constexpr int size = 37;
    Line line;
    line.setSize (size);

    std::mt19937 random (11);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f), fraction (0.0f, 1.0f);

    for (int time = 0; time < 8 * size; ++time)
    {
        const int numSamples = 1 + time % 17;
        const float delay = std::min ((float) (numSamples + 2 + time % 19) + fraction (random), (float) size);

        float ahead[17];
        line.readAhead (delay, numSamples, ahead);

        for (int i = 0; i < numSamples; ++i)
        {
            const float now = line.read (delay);
            ASSERT_EQ (std::memcmp (&ahead[i], &now, sizeof (float)), 0) << "time " << time << ", delay " << delay << ", read " << i;
            line.write (sample (random));
        }
    }
}
} // namespace
