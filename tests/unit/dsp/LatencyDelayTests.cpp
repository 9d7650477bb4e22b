/*
 * Runs known sample patterns through a LatencyDelay and compares the results exactly. One test
 * checks the output against a delayed copy of the input while the block length changes between
 * calls; the other checks that a cleared delay behaves like a newly prepared one.
 */
#include "pedal/dsp/LatencyDelay.h"
#include "../../common/AudioAssertions.h"
#include "../../common/TestSignals.h"

#include <gtest/gtest.h>

using namespace pedal;

namespace
{
// Blocks of the given lengths through a prepared delay; each channel's input counts up from a
// different start, so that every output sample says which input sample it was.
juce::AudioBuffer<float> delayedInBlocks (LatencyDelay& delay, const juce::AudioBuffer<float>& input, std::initializer_list<int> blockLengths)
{
    // A new buffer's samples are uninitialised, so only the stretch covered by the block lengths
    // may be compared.
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    juce::AudioBuffer<float> block (input.getNumChannels(), input.getNumSamples());
    int start = 0;
    for (const int length : blockLengths)
    {
        // Input is read from start, but the result lands at the beginning of block, hence the copy
        // back to start.
        delay.process (input, start, length, block);
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
        start += length;
    }
    return output;
}

juce::AudioBuffer<float> countingInput (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> input (numChannels, numSamples);
    // Channel 1, sample 5 holds 2005; no sample is zero, so input never passes for silence.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            input.setSample (channel, i, (float) (1000 * (channel + 1) + i));
    return input;
}
} // namespace

TEST (LatencyDelay, DelaysEveryChannelByTheWholeDelayAcrossBlocksOfAnyLength)
{
    const auto input = countingInput (2, 100);

    // 41 outlasts each of the first three blocks.
    for (const int delaySamples : { 0, 1, 7, 41 })
    {
        LatencyDelay delay;
        delay.prepare (2, delaySamples);
        const auto output = delayedInBlocks (delay, input, { 3, 1, 40, 56 });

        ASSERT_TRUE (sameSamples (output, delayedCopy (input, delaySamples))) << "delay " << delaySamples;
    }
}

TEST (LatencyDelay, ClearingSilencesWhatTheLinesHeld)
{
    const auto input = countingInput (2, 60);
    LatencyDelay delay;
    delay.prepare (2, 20);
    // Leaves samples 10 to 29 still owed, which would otherwise open the next run.
    delayedInBlocks (delay, input, { 30 });

    delay.clear();
    const auto output = delayedInBlocks (delay, input, { 60 });

    LatencyDelay fresh;
    fresh.prepare (2, 20);
    const auto expected = delayedInBlocks (fresh, input, { 60 });
    ASSERT_TRUE (sameSamples (output, expected));
}
