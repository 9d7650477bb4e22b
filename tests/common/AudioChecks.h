#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <optional>

// Checks on audio that need no test framework: an audio thread counts what they find, and a fuzzer
// stops at it.

struct SamplePosition
{
    int channel = 0;
    int sample = 0;
};

// The first sample, channel by channel, that is infinite or NaN.
inline std::optional<SamplePosition> firstNonFiniteSample (const juce::AudioBuffer<float>& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (channel, i)))
                return SamplePosition { channel, i };
    return std::nullopt;
}
