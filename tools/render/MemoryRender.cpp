/*
 * Feeds a buffer through a plug-in block by block and shifts what comes out back by the latency,
 * so that it lines up with the input.
 */
#include "MemoryRender.h"

#include <algorithm>

namespace pedal
{
juce::AudioBuffer<float> renderInMemory (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                         int blockSize, int latency, int extraSamples)
{
    const auto numChannels = input.getNumChannels();
    const auto inputLength = input.getNumSamples();
    const auto outputLength = inputLength + extraSamples;

    juce::AudioBuffer<float> output (numChannels, outputLength);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer noMidi;

    // Position `start` of the plug-in's output is position `start - latency` of the result.
    for (int start = 0; start < outputLength + latency; start += blockSize)
    {
        // The plug-in writes its output over its input, so the last block's output must go.
        // Whatever the input doesn't fill stays silent.
        block.clear();
        const auto fromInput = std::clamp (inputLength - start, 0, blockSize);
        for (int channel = 0; channel < numChannels; ++channel)
            block.copyFrom (channel, 0, input, channel, start, fromInput);

        plugin.processBlock (block, noMidi);

        // Skips the first `latency` samples. With blocks of 512 and a latency of 100, the first
        // block gives its samples 100 to 511 to output 0 to 411, and the next continues at 412.
        const auto first = std::max (start, latency);
        const auto end = std::min (start + blockSize, outputLength + latency);
        for (int channel = 0; channel < numChannels && first < end; ++channel)
            output.copyFrom (channel, first - latency, block, channel, first - start, end - first);
    }

    return output;
}
} // namespace pedal
