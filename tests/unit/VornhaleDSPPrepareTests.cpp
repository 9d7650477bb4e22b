/*
 * Pins down what preparing the engine leaves behind: buffer sizes, coefficients, ramp lengths,
 * latency and the starting state. The tests read the engine's members directly, mostly without
 * processing audio. Several compare them both with literal numbers and with the formula behind
 * them, so a changed constant and a changed formula each show. Others prepare an engine a second
 * time, to check that used state is cleared and that stored controls survive.
 */
#include "VornhaleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vornhale_test;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Number of getNextValue calls a linear smoother takes to go from 0 to 1.
int stepsToTarget (juce::SmoothedValue<float>& smoother)
{
    // Ends any ramp under way, so that the next call starts one of the full prepared length. The
    // smoother is left at 1, so the engine is no longer freshly prepared afterwards.
    smoother.setCurrentAndTargetValue (0.0f);
    smoother.setTargetValue (1.0f);
    int steps = 0;
    while (smoother.isSmoothing())
    {
        smoother.getNextValue();
        ++steps;
    }
    return steps;
}
} // namespace

TEST (VornhalePrepare, DerivedSizesFollowTheSampleRate)
{
    // Steps are the sample rate times the ramp time: 50 ms for fieldSteps, 30 ms for arcSteps and
    // 40 ms for frequencySteps. At 48 kHz that is 2400, 1440 and 1920.
    const struct
    {
        double sampleRate;
        int rotaryBaseDelay;
        size_t lineLengths[5];
        float dampCoeff;
        int fieldSteps, arcSteps, frequencySteps;
    } cases[] = {
        { 44100.0, 34, { 5640, 3091, 2128, 1623, 1312 }, 0.157154f, 2205, 1323, 1764 },
        { 48000.0, 37, { 6138, 3364, 2315, 1766, 1428 }, 0.145364f, 2400, 1440, 1920 },
        { 96000.0, 70, { 12268, 6721, 4623, 3524, 2848 }, 0.075535f, 4800, 2880, 3840 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        auto engine = makePreparedEngine (c.sampleRate, 512, coilMode);

        EXPECT_EQ (engine->rotaryBaseDelay, c.rotaryBaseDelay);
        EXPECT_EQ (engine->resonators.sampleRate, c.sampleRate);

        for (int k = 0; k < ResonatorBank::count; ++k)
        {
            // One period of the resonance, truncated, plus 8.
            EXPECT_EQ (engine->resonators.lines[k].size(), c.lineLengths[k]);
            // Ties the literal sizes to the frequency table: at 48 kHz the first line's 6138 is a
            // truncated period of 6130 samples plus 8.
            EXPECT_EQ ((double) engine->resonators.lines[k].size(),
                       std::floor (c.sampleRate / resonatorFrequencies[(size_t) k]) + 8.0);
        }

        // One-pole low-pass at 1200 Hz: 1 − e^(−2π·1200/fs).
        EXPECT_NEAR (engine->resonators.dampCoeff, c.dampCoeff, 1e-6f);
        // At 48 kHz the exponent is −0.15708, which gives 0.145364. The literal above has six
        // decimals, hence its wider tolerance.
        EXPECT_NEAR (engine->resonators.dampCoeff, 1.0 - std::exp (-2.0 * pi * 1200.0 / c.sampleRate), 1e-7);

        EXPECT_EQ (stepsToTarget (engine->fieldSmoother), c.fieldSteps);
        EXPECT_EQ (stepsToTarget (engine->resonanceSmoother), c.fieldSteps);
        EXPECT_EQ (stepsToTarget (engine->arcSmoother), c.arcSteps);
        EXPECT_EQ (stepsToTarget (engine->mixSmoother), c.arcSteps);
        EXPECT_EQ (stepsToTarget (engine->frequencySmoother), c.frequencySteps);

        // These sizes and inertias are the same in every case: they must not scale with the sample
        // rate.
        EXPECT_EQ (engine->trebleDelay.size, 2048);
        EXPECT_EQ (engine->bassDelay.buffer.size(), 2048u);
        EXPECT_EQ (engine->trebleRotor.inertia, 0.5);
        EXPECT_EQ (engine->bassRotor.inertia, 1.8);
    }
}

TEST (VornhalePrepare, ResonatorFeedbackLosesEToTheMinusPiOverQPerRoundTrip)
{
    // The loss per round trip depends on Q alone, so one set of values serves both sample rates.
    // The first, 0.455938, is e^(−π/4), a Q of 4.
    const float expected[5] = { 0.455938f, 0.497514f, 0.533488f, 0.564848f, 0.592385f };

    for (double sampleRate : { 44100.0, 96000.0 })
    {
        auto engine = makePreparedEngine (sampleRate, 512, wardenclyffeMode);
        for (int k = 0; k < ResonatorBank::count; ++k)
        {
            EXPECT_NEAR (engine->resonators.feedback[k], std::exp (-pi / resonatorQ[(size_t) k]), 1e-7);
            EXPECT_NEAR (engine->resonators.feedback[k], expected[k], 1e-6f);
        }
    }
}

TEST (VornhalePrepare, BlockSizeHasAFloorOfSixteen)
{
    const struct
    {
        // Zero and negative requests are raised to 16 as well. 17 stays 17, which shows that
        // larger sizes are not rounded up to a multiple or a power of two.
        int requested, prepared;
    } cases[] = { { 8, 16 }, { 0, 16 }, { -5, 16 }, { 16, 16 }, { 17, 17 }, { 512, 512 } };

    for (const auto& c : cases)
    {
        auto engine = makePreparedEngine (48000.0, c.requested, coilMode);
        EXPECT_EQ (engine->blockSize, c.prepared) << "requested " << c.requested;
        EXPECT_EQ (engine->monoBuffer.getNumSamples(), c.prepared);
        EXPECT_EQ (engine->mixBuffer.size(), (size_t) c.prepared);
        EXPECT_EQ (engine->delayedDry[1].size(), (size_t) c.prepared);
    }
}

TEST (VornhalePrepare, LatencyIsTheRoundedOversamplerLatencyPlusTheRotaryDelay)
{
    // The two half-band stages delay by about 4.43 host samples, rounded to 4.
    VornhaleDSP unprepared;
    EXPECT_NEAR (unprepared.oversampling.getLatencyInSamples(), 4.433, 0.001);
    // Before prepare, the rotary delay counts as 30 samples, whatever rate follows later.
    EXPECT_EQ (unprepared.getLatencySamples(), 30 + 4);

    const struct
    {
        double sampleRate;
        int latency; // 4 + the rotary base delay of 34, 37 and 70 samples
    } cases[] = { { 44100.0, 38 }, { 48000.0, 41 }, { 96000.0, 74 } };

    for (const auto& c : cases)
    {
        auto engine = makePreparedEngine (c.sampleRate, 256, towerMode);
        EXPECT_EQ (engine->getLatencySamples(), c.latency) << c.sampleRate;
        EXPECT_EQ (engine->latencySamples, c.latency) << c.sampleRate;
        // The dry signal is delayed to match the latency, with 8 samples to spare: 38 + 8 = 46 at
        // 44.1 kHz.
        EXPECT_EQ (engine->dryDelayLeft.size(), (size_t) c.latency + 8);
        EXPECT_EQ (engine->dryDelayRight.size(), (size_t) c.latency + 8);
    }
}

TEST (VornhalePrepare, PreparingAgainReturnsToTheSameStateWithoutReallocating)
{
    // Longer than the prepared block of 256, so a single process call must also cope with 700
    // samples.
    juce::AudioBuffer<float> input (2, 700);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    // Processing is in place, so each run works on its own copy and the engines get identical
    // input.
    const auto run = [&input] (VornhaleDSP& engine) {
        juce::AudioBuffer<float> block (input);
        engine.process (block);
        return block;
    };

    auto fresh = makePreparedEngine (48000.0, 256, wardenclyffeMode);
    // Here arc is set after the only prepare, while the used engine has it stored before its
    // second one. The exact match below needs both orders to start alike.
    fresh->setParameter (arc, 0.8f);
    auto used = makePreparedEngine (48000.0, 256, wardenclyffeMode);
    used->setParameter (arc, 0.8f);
    run (*used);
    run (*used);

    // Unchanged addresses after the second prepare show that the buffers were kept, not allocated
    // anew.
    const float* monoBefore = used->monoBuffer.getReadPointer (0);
    const float* dryBefore = used->dryDelayLeft.data();
    used->prepare (48000.0, 256);
    EXPECT_EQ (used->monoBuffer.getReadPointer (0), monoBefore);
    EXPECT_EQ (used->dryDelayLeft.data(), dryBefore);
    EXPECT_TRUE (used->firstBlock);
    EXPECT_FALSE (used->coil.gapConducting);
    EXPECT_EQ (used->coil.breakdownVoltage, 1e9);

    const auto expected = run (*fresh);
    const auto actual = run (*used);
    // Exact equality: any remnant of the two earlier runs in a delay, filter or smoother would
    // show as a differing sample.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
}

TEST (VornhalePrepare, ControlsStoredBeforePrepareTuneTheCoil)
{
    auto engine = makePreparedEngine (44100.0, 512, coilMode, 1.0f, 0.0f);
    // No audio has been processed, so prepare itself must have tuned the coil from the stored
    // controls, here to 120 × 33 = 3960.
    EXPECT_NEAR (engine->coil.coilFrequency, 120.0 * 33.0, 1e-9);
    EXPECT_NEAR (engine->coil.coilQ, 2.0, 1e-12);
}

TEST (VornhalePrepare, GapCannotFireBeforeTheFirstControlRefresh)
{
    auto engine = makePreparedEngine (44100.0, 512, coilMode);
    engine->setParameter (arc, 1.0f);
    // Prepared again so that arc is already stored at 1 when prepare runs. The threshold must
    // still be the out-of-reach 1e9, not one derived from arc.
    engine->prepare (44100.0, 512);
    EXPECT_FALSE (engine->coil.gapConducting);
    EXPECT_EQ (engine->coil.breakdownVoltage, 1e9);
    for (double value : engine->coil.state)
        EXPECT_EQ (value, 0.0);
}
