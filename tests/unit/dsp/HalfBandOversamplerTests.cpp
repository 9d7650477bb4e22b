#include "pedal/dsp/HalfBandOversampler.h"
#include "../../common/TestSignals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace pedal;

namespace
{
// JUCE's oversampler with the filters HalfBandOversampler runs.
juce::dsp::Oversampling<float> juceOversampler (int numStages)
{
    return juce::dsp::Oversampling<float> (1, (std::size_t) numStages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
}

bool sameBits (const float* a, const float* b, int count)
{
    return std::memcmp (a, b, sizeof (float) * (std::size_t) count) == 0;
}
} // namespace

// The engine oversamples through this class in place of JUCE's oversampler: every upsampled and
// every downsampled sample must be JUCE's, bit for bit, across blocks of any length (the odd
// section of the direct path and the delay carried between blocks included), through a reset,
// and with the upsampled block changed in between, as the engine changes it.
TEST (HalfBandOversampler, GivesJuceOversamplersSamplesBitForBit)
{
    constexpr int maxBlock = 300;
    const int blockSizes[] = { 1, 7, 64, 300, 2, 129 };

    for (int numStages : { 1, 2, 3 })
    {
        auto reference = juceOversampler (numStages);
        reference.initProcessing (maxBlock);
        HalfBandOversampler oversampler (numStages);
        oversampler.prepare (maxBlock);

        ASSERT_EQ (oversampler.getFactor(), 1 << numStages);
        EXPECT_EQ (oversampler.getLatencyInSamples(), reference.getLatencyInSamples()) << numStages << " stages";

        juce::Random random (99);
        std::vector<float> expected (maxBlock), actual (maxBlock);

        for (int round = 0; round < 24; ++round)
        {
            if (round == 12)
            {
                reference.reset();
                oversampler.reset();
            }

            const int numSamples = blockSizes[round % std::size (blockSizes)];
            for (int i = 0; i < numSamples; ++i)
                expected[(std::size_t) i] = actual[(std::size_t) i] = noiseSample (random);

            float* channels[] = { expected.data() };
            juce::dsp::AudioBlock<float> block (channels, 1, (std::size_t) numSamples);
            auto referenceUp = reference.processSamplesUp (block);
            float* const up = oversampler.processSamplesUp (actual.data(), numSamples);

            const int numUpsampled = numSamples << numStages;
            ASSERT_TRUE (sameBits (up, referenceUp.getChannelPointer (0), numUpsampled)) << numStages << " stages, round " << round;

            // A nonlinearity between the two directions, as in the engine.
            for (int i = 0; i < numUpsampled; ++i)
            {
                up[i] = std::tanh (3.0f * up[i]);
                referenceUp.setSample (0, i, up[i]);
            }

            reference.processSamplesDown (block);
            oversampler.processSamplesDown (actual.data(), numSamples);
            ASSERT_TRUE (sameBits (actual.data(), expected.data(), numSamples)) << numStages << " stages, round " << round;
        }
    }
}
