#pragma once

#include "AudioChecks.h"

#include <gtest/gtest.h>

// Every sample of every channel is a number: none is infinite or NaN. Names the first that is not.
inline testing::AssertionResult everySampleIsFinite (const juce::AudioBuffer<float>& audio)
{
    if (const auto at = firstNonFiniteSample (audio))
        return testing::AssertionFailure() << "channel " << at->channel << ", sample " << at->sample << " is "
                                           << audio.getSample (at->channel, at->sample);
    return testing::AssertionSuccess();
}

// The same channels and length, and every sample equal to the one expected (as == compares floats,
// so a NaN never matches). Names the first that differs.
inline testing::AssertionResult sameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return testing::AssertionFailure() << actual.getNumChannels() << " channels of " << actual.getNumSamples() << " samples, expected "
                                           << expected.getNumChannels() << " of " << expected.getNumSamples();

    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (! (actual.getSample (channel, i) == expected.getSample (channel, i)))
                return testing::AssertionFailure() << "channel " << channel << ", sample " << i << " is " << actual.getSample (channel, i)
                                                   << ", expected " << expected.getSample (channel, i);
    return testing::AssertionSuccess();
}
