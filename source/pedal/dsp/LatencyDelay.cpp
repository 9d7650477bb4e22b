#include "LatencyDelay.h"

#include <algorithm>

namespace pedal
{
void LatencyDelay::prepare (int numChannels, int newDelaySamples)
{
    delaySamples = std::max (0, newDelaySamples);
    lines.resize ((size_t) std::max (0, numChannels));

    // One sample more than the delay: each sample is read back after the one written with it.
    for (auto& line : lines)
        line.setSize (delaySamples + 1);
}

void LatencyDelay::clear()
{
    for (auto& line : lines)
        line.clear();
}

void LatencyDelay::process (const juce::AudioBuffer<float>& input, int startSample, int numSamples,
                            juce::AudioBuffer<float>& output)
{
    const auto numChannels = std::min ({ (int) lines.size(), input.getNumChannels(), output.getNumChannels() });

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = input.getReadPointer (channel, startSample);
        auto* out = output.getWritePointer (channel);
        auto& line = lines[(size_t) channel];

        for (int sample = 0; sample < numSamples; ++sample)
        {
            line.write (in[sample]);
            out[sample] = line.read ((float) (delaySamples + 1));
        }
    }
}
} // namespace pedal
