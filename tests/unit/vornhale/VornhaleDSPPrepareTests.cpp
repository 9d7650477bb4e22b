#include "VornhaleTestSupport.h"
#include "../../common/AudioAssertions.h"

#include "products/vornhale/engine/KnobRamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace vornhale;
using namespace vornhale_test;

namespace
{
using std::numbers::pi;
} // namespace

TEST (VornhalePrepare, ResonatorLinesAndDampingFollowTheSampleRate)
{
    const struct
    {
        double sampleRate;
        int lineLengths[5];
        float dampCoeff;
    } cases[] = {
        { 44100.0, { 5640, 3091, 2128, 1623, 1312 }, 0.157154f },
        { 48000.0, { 6138, 3364, 2315, 1766, 1428 }, 0.145364f },
        { 96000.0, { 12268, 6721, 4623, 3524, 2848 }, 0.075535f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        ResonatorBank resonators;
        resonators.prepare (c.sampleRate);
        EXPECT_EQ (resonators.sampleRate, c.sampleRate);

        // One period of each resonance, truncated, plus room for the interpolating read.
        for (int resonator = 0; resonator < ResonatorBank::count; ++resonator)
            EXPECT_EQ (resonators.lines[resonator].getSize(), c.lineLengths[resonator]);

        // One-pole low-pass at 1200 Hz: 1 − e^(−2π·1200/fs).
        EXPECT_NEAR (resonators.dampCoeff, c.dampCoeff, 1e-6f);
        EXPECT_NEAR (resonators.dampCoeff, 1.0 - std::exp (-2.0 * pi * 1200.0 / c.sampleRate), 1e-7);
    }
}

// A knob turned glides to its new value instead of jumping: the frequency knob over 40 ms, seen in
// the coil's tuning, which follows it at every control refresh.
TEST (VornhalePrepare, KnobsGlideToNewValues)
{
    KnobRamps knobs;
    knobs.prepare (48000.0, 16);
    float values[count] = { 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f };
    auto coil = resetCoilStage (VornhaleMode::coil, 0.0f, 0.5f, 48000.0);
    std::vector<float> silence (16 * coilOversamplingFactor);

    // A block of the knobs' ramps through the coil stage, which retunes at its start.
    const auto runBlock = [&]
    {
        knobs.setTargets (values);
        advanceKnobs (knobs, 16);
        std::fill (silence.begin(), silence.end(), 0.0f);
        coil.process (silence.data(), 16, { .arc = knobs.ramp (arc), .frequency = knobs.ramp (frequency), .resonance = knobs.ramp (resonance) },
                      modeTable[VornhaleMode::coil]);
    };
    runBlock();

    values[frequency] = 1.0f;
    int samplesToArrive = 0;
    while (coil.circuit().coilFrequency < 120.0 * 33.0 * (1.0 - 1e-9) && samplesToArrive < 48000)
    {
        runBlock();
        samplesToArrive += 16;
    }

    EXPECT_GE (samplesToArrive, 0.04 * 48000 - 16);
    EXPECT_LE (samplesToArrive, 0.04 * 48000 + 32);
}

TEST (VornhalePrepare, ResonatorFeedbackLosesEToTheMinusPiOverQPerRoundTrip)
{
    const float expected[5] = { 0.455938f, 0.497514f, 0.533488f, 0.564848f, 0.592385f };

    for (double sampleRate : { 44100.0, 96000.0 })
    {
        ResonatorBank resonators;
        resonators.prepare (sampleRate);
        for (int k = 0; k < ResonatorBank::count; ++k)
        {
            EXPECT_NEAR (resonators.feedback[k], std::exp (-pi / resonatorQ[(size_t) k]), 1e-7);
            EXPECT_NEAR (resonators.feedback[k], expected[k], 1e-6f);
        }
    }
}

// Blocks are cut into chunks of the prepared size, never smaller than 16 samples: an engine
// prepared for less sounds as one prepared for 16.
TEST (VornhalePrepare, BlockSizeHasAFloorOfSixteen)
{
    const auto input = noiseBuffer (2, 1000, 9, 0.5f);

    const auto render = [&input] (int requested)
    {
        auto engine = makePreparedEngine (48000.0, requested, VornhaleMode::tower);
        auto output = input;
        engine->process (output);
        return output;
    };

    const auto atSixteen = render (16);
    for (const int requested : { 8, 0, -5 })
    {
        const auto output = render (requested);
        ASSERT_TRUE (sameSamples (output, atSixteen)) << "requested " << requested;
    }
}

TEST (VornhalePrepare, LatencyIsTheRoundedOversamplerLatencyPlusTheRotaryDelay)
{
    // The two half-band stages delay by about 4.43 host samples, rounded to 4; the rotary stage by
    // 0.7 ms plus three samples, 30 samples before any preparation.
    VornhaleDSP unprepared;
    EXPECT_EQ (unprepared.getLatencySamples(), 30 + 4);

    const struct
    {
        double sampleRate;
        int latency; // 4 + the rotary base delay of 34, 37 and 70 samples
    } cases[] = { { 44100.0, 38 }, { 48000.0, 41 }, { 96000.0, 74 } };

    for (const auto& c : cases)
        EXPECT_EQ (makePreparedEngine (c.sampleRate, 256, VornhaleMode::tower)->getLatencySamples(), c.latency) << c.sampleRate;
}

TEST (VornhalePrepare, PreparingAgainReturnsToTheSameState)
{
    const auto input = noiseBuffer (2, 700, 7, 1.0f);

    const auto run = [&input] (VornhaleDSP& engine) {
        juce::AudioBuffer<float> block (input);
        engine.process (block);
        return block;
    };

    auto fresh = makePreparedEngine (48000.0, 256, VornhaleMode::wardenclyffe);
    fresh->setParameter (arc, 0.8f);
    auto used = makePreparedEngine (48000.0, 256, VornhaleMode::wardenclyffe);
    used->setParameter (arc, 0.8f);
    run (*used);
    run (*used);

    used->prepare (48000.0, 256);

    const auto expected = run (*fresh);
    const auto actual = run (*used);
    ASSERT_TRUE (sameSamples (actual, expected));
}

TEST (VornhalePrepare, ResettingTheCoilStageTunesItAndPutsItAtRest)
{
    auto coil = resetCoilStage (VornhaleMode::coil, 1.0f, 0.0f, 44100.0);
    EXPECT_NEAR (coil.circuit().coilFrequency, 120.0 * 33.0, 1e-9);
    EXPECT_NEAR (coil.circuit().coilQ, 2.0, 1e-12);

    // A coil that has fired, reset, cannot fire again before its first refresh.
    const SteadyCoilControls controls (256, 0.8f);
    std::vector<float> loud (256 * coilOversamplingFactor);
    for (size_t j = 0; j < loud.size(); ++j)
        loud[j] = j % 200 < 100 ? 0.9f : -0.9f;
    coil.process (loud.data(), 256, controls.controls(), modeTable[VornhaleMode::coil]);
    EXPECT_GT (coil.sparkActivity(), 0.0f);

    coil.reset (tuning (VornhaleMode::coil, 1.0f, 0.0f, 44100.0));
    EXPECT_FALSE (coil.circuit().gapConducting);
    EXPECT_EQ (coil.circuit().breakdownVoltage, 1e9);
    EXPECT_EQ (coil.sparkActivity(), 0.0f);
    for (double value : coil.circuit().state)
        EXPECT_EQ (value, 0.0);
    EXPECT_NEAR (coil.circuit().coilFrequency, 120.0 * 33.0, 1e-9);
}
