/*
 * Delays audio through one ring buffer per channel. Each ring is exactly as long as the delay, so
 * one shared position is both the read and the write point. prepare must run before process and
 * drops whatever the rings held.
 */
#include "LatencyDelay.h"

#include <algorithm>

void LatencyDelay::prepare (int numChannels, int newDelaySamples)
{
    delaySamples = std::max (0, newDelaySamples);
    lines.assign ((size_t) std::max (0, numChannels), std::vector<float> ((size_t) delaySamples, 0.0f));
    position = 0;
}

void LatencyDelay::process (const juce::AudioBuffer<float>& input, int startSample, int numSamples,
                            juce::AudioBuffer<float>& output)
{
    const auto numChannels = std::min ({ (int) lines.size(), input.getNumChannels(), output.getNumChannels() });

    // Without a delay the rings have no slots, so the loop below could not index them.
    if (delaySamples == 0)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            output.copyFrom (channel, 0, input, channel, startSample, numSamples);
        return;
    }

    int end = position;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = input.getReadPointer (channel, startSample);
        auto* out = output.getWritePointer (channel);
        auto* line = lines[(size_t) channel].data();
        int index = position;

        // Each slot holds the sample written one delay ago: read it, then put the new one there.
        for (int sample = 0; sample < numSamples; ++sample)
        {
            out[sample] = line[index];
            line[index] = in[sample];

            if (++index == delaySamples)
                index = 0;
        }

        // Channels start from the same position and end on the same one, so it is stored only
        // after the last. With 4 slots, position 3 and 2 samples, index runs 3, 0 and ends at 1.
        end = index;
    }

    position = end;
}
