#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>

// Every sample of every channel is a number: none is infinite or NaN. Names the first that is not.
inline testing::AssertionResult everySampleIsFinite (const juce::AudioBuffer<float>& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (channel, i)))
                return testing::AssertionFailure() << "channel " << channel << ", sample " << i << " is " << audio.getSample (channel, i);
    return testing::AssertionSuccess();
}
