#include "LatencyDelay.h"

#include <algorithm>

namespace pedal
{
void LatencyDelay::prepare (int numChannels, int newDelaySamples)
{
    delaySamples = std::max (0, newDelaySamples);
    lines.resize ((size_t) std::max (0, numChannels));

    for (auto& line : lines)
        line.ring.assign ((size_t) delaySamples, 0.0f);

    clear();
}

void LatencyDelay::clear()
{
    for (auto& line : lines)
    {
        std::fill (line.ring.begin(), line.ring.end(), 0.0f);
        line.oldest = 0;
    }
}

// A block passes through each ring a stretch at a time, from the oldest sample to the ring's end:
// the stretch's oldest samples go out and the block's samples take their places.
void LatencyDelay::process (const juce::AudioBuffer<float>& input, int startSample, int numSamples,
                            juce::AudioBuffer<float>& output)
{
    jassert (&input != &output);
    const auto numChannels = std::min ({ (int) lines.size(), input.getNumChannels(), output.getNumChannels() });

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = input.getReadPointer (channel, startSample);
        auto* out = output.getWritePointer (channel);
        auto& line = lines[(size_t) channel];

        if (delaySamples == 0)
        {
            std::copy (in, in + numSamples, out);
            continue;
        }

        for (int done = 0; done < numSamples;)
        {
            const int length = std::min (numSamples - done, delaySamples - line.oldest);
            float* const stretch = line.ring.data() + line.oldest;
            std::copy (stretch, stretch + length, out + done);
            std::copy (in + done, in + done + length, stretch);
            done += length;
            line.oldest = (line.oldest + length) % delaySamples;
        }
    }
}
} // namespace pedal
