#pragma once

#include "pedal/dsp/LatencyDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace vornhale
{
// The dry input, delayed to line up with the wet pair, crossfaded with it at equal power by the
// mix knob.
class DryWetMix
{
public:
    // Lines for two channels delaying by the effect's latency, and room for a block.
    void prepare (int latencySamples, int maxBlockSize);

    // Silences the dry lines.
    void reset();

    // Takes numSamples of the dry input from start into the lines; the delayed dry signal waits
    // for process.
    void takeDry (const juce::AudioBuffer<float>& input, int start, int numSamples);

    // Writes the mix of the delayed dry signal and the wet pair into the first numChannels
    // channels from sample start of the chunk last taken by takeDry; a mono output takes the pair's
    // sum. left and right hold numSamples of the wet pair from that sample on; mixRamp holds the
    // mix knob per sample of the whole chunk.
    void process (const std::array<float*, 2>& channels, int numChannels, int start, const float* left, const float* right,
                  const float* mixRamp, int numSamples) const;

private:
    pedal::LatencyDelay dryDelay;
    juce::AudioBuffer<float> delayedDry;
};
} // namespace vornhale
