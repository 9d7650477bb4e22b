#include "VornhaleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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
        auto engine = makePreparedEngine (c.sampleRate, 512, VornhaleMode::coil);
        const auto& resonators = engine->getResonators();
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
    auto engine = makePreparedEngine (48000.0, 16, VornhaleMode::coil, 0.0f);
    juce::AudioBuffer<float> silence (2, 16);
    silence.clear();
    engine->process (silence);

    engine->setParameter (frequency, 1.0f);
    int samplesToArrive = 0;
    while (engine->getCoil().coilFrequency < 120.0 * 33.0 * (1.0 - 1e-9) && samplesToArrive < 48000)
    {
        silence.clear();
        engine->process (silence);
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
        auto engine = makePreparedEngine (sampleRate, 512, VornhaleMode::wardenclyffe);
        for (int k = 0; k < ResonatorBank::count; ++k)
        {
            EXPECT_NEAR (engine->getResonators().feedback[k], std::exp (-pi / resonatorQ[(size_t) k]), 1e-7);
            EXPECT_NEAR (engine->getResonators().feedback[k], expected[k], 1e-6f);
        }
    }
}

// Blocks are cut into chunks of the prepared size, never smaller than 16 samples: an engine
// prepared for less sounds as one prepared for 16.
TEST (VornhalePrepare, BlockSizeHasAFloorOfSixteen)
{
    juce::AudioBuffer<float> input (2, 1000);
    juce::Random random (9);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (channel, i, random.nextFloat() - 0.5f);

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
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (channel, i), atSixteen.getSample (channel, i)) << "requested " << requested;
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
    juce::AudioBuffer<float> input (2, 700);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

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
    EXPECT_FALSE (used->getCoil().gapConducting);
    EXPECT_EQ (used->getCoil().breakdownVoltage, 1e9);

    const auto expected = run (*fresh);
    const auto actual = run (*used);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
}

TEST (VornhalePrepare, ControlsStoredBeforePrepareTuneTheCoil)
{
    auto engine = makePreparedEngine (44100.0, 512, VornhaleMode::coil, 1.0f, 0.0f);
    EXPECT_NEAR (engine->getCoil().coilFrequency, 120.0 * 33.0, 1e-9);
    EXPECT_NEAR (engine->getCoil().coilQ, 2.0, 1e-12);
}

TEST (VornhalePrepare, GapCannotFireBeforeTheFirstControlRefresh)
{
    auto engine = makePreparedEngine (44100.0, 512, VornhaleMode::coil);
    engine->setParameter (arc, 1.0f);
    engine->prepare (44100.0, 512);
    EXPECT_FALSE (engine->getCoil().gapConducting);
    EXPECT_EQ (engine->getCoil().breakdownVoltage, 1e9);
    for (double value : engine->getCoil().state)
        EXPECT_EQ (value, 0.0);
}
