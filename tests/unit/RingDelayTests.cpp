#include "products/vornhale/RingDelay.h"

#include <gtest/gtest.h>

TEST (RingDelay, FractionalReadsGiveTheCatmullRomImpulseResponseAcrossTheWrap)
{
    // An impulse written at time 6 into a ring of 8, followed by zeros up to time 9: the ring has
    // wrapped, and a read trails the next write (time 10) by the delay. Halfway between samples
    // the cubic weighs its four neighbours −1/16, 9/16, 9/16, −1/16.
    RingDelay ring;
    ring.reset (8);
    for (int time = 0; time <= 9; ++time)
        ring.write (time == 6 ? 1.0f : 0.0f);

    const struct
    {
        float delay, expected;
    } reads[] = { { 5.5f, -0.0625f }, { 4.5f, 0.5625f }, { 3.5f, 0.5625f }, { 2.5f, -0.0625f },
                  { 1.5f, 0.0f },     { 4.0f, 1.0f },    { 4.25f, 0.8671875f } };

    for (const auto& read : reads)
        EXPECT_FLOAT_EQ (ring.read (read.delay), read.expected) << "delay " << read.delay;
}
