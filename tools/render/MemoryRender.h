#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace pedal
{
// Runs audio held in memory through a prepared plug-in, in blocks as a host would, with its
// latency compensated: the result lines up with the input and goes on for `extraSamples` past its
// end, the plug-in hearing silence there. The input's channel count must be the plug-in's.
juce::AudioBuffer<float> renderInMemory (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                         int blockSize, int latencySamples, int extraSamples);
} // namespace pedal
