#include "products/vornhale/engine/VornhaleDSP.h"
#include "../../common/AudioAssertions.h"
#include "../../common/TestSignals.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vornhale;

// An upstream plug-in may hand over a block of NaN or infinity. The pedal must come back at once:
// the next clean block sounds exactly as it would after a block of silence.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Runs one engine through a first block, then a few copies of the clean block, and returns the
// last output.
juce::AudioBuffer<float> outputAfter (const juce::AudioBuffer<float>& firstBlock, float mode)
{
    VornhaleDSP engine;
    engine.prepare (sampleRate, blockSize);
    const float values[] { 0.7f, 0.6f, 0.5f, 0.6f, 1.0f, mode, 1.0f };
    for (int index = 0; index < 7; ++index)
        engine.setParameter (index, values[index]);

    auto block = firstBlock;
    engine.process (block);

    for (int repeat = 0; repeat < 4; ++repeat)
    {
        block = pluckedTone (2, blockSize, sampleRate);
        engine.process (block);
    }
    return block;
}

TEST (VornhaleNonFiniteInput, NextCleanBlocksSoundAsAfterSilence)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();

    const float poisons[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() };

    for (const float mode : { 0.0f, 1.0f, 2.0f })
    {
        const auto expected = outputAfter (silence, mode);
        EXPECT_GT (expected.getRMSLevel (0, 0, blockSize), 0.05f) << "the wet signal is audible";

        for (const auto poison : poisons)
        {
            SCOPED_TRACE ("mode " + juce::String (mode) + ", input " + juce::String (poison));
            juce::AudioBuffer<float> poisoned (2, blockSize);
            for (int channel = 0; channel < 2; ++channel)
                for (int sample = 0; sample < blockSize; ++sample)
                    poisoned.setSample (channel, sample, poison);

            ASSERT_TRUE (sameSamples (outputAfter (poisoned, mode), expected));
        }
    }
}
// Poison scattered through real signal: what follows is finite and at its normal level.
TEST (VornhaleNonFiniteInput, ScatteredNonFiniteSamplesLeaveTheLevelIntact)
{
    const auto expected = outputAfter (pluckedTone (2, blockSize, sampleRate), 2.0f);

    auto scattered = pluckedTone (2, blockSize, sampleRate);
    for (int sample = 0; sample < blockSize; sample += 7)
        scattered.setSample (sample % 2, sample, sample % 14 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                                  : std::numeric_limits<float>::infinity());
    const auto output = outputAfter (scattered, 2.0f);
    ASSERT_TRUE (everySampleIsFinite (output));

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto expectedLevel = expected.getRMSLevel (channel, 0, blockSize);
        EXPECT_NEAR (output.getRMSLevel (channel, 0, blockSize), expectedLevel, 0.1f * expectedLevel);
    }
}
} // namespace
