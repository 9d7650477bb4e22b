#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Delays each channel by a whole number of samples, so that the signal a pedal passes while it is
// switched off arrives exactly as late as the effect's: the host compensates the plug-in's reported
// latency either way, and a track that jumped early while the pedal is off would comb against the
// tracks beside it.
class LatencyDelay
{
public:
    // Obtains the lines and fills them with silence.
    void prepare (int numChannels, int delaySamples);

    // Writes the input's first numSamples samples into the lines and the same samples, delayed,
    // into output; channels beyond those prepared are left alone. Blocks of any length, also
    // shorter than the delay.
    void process (const juce::AudioBuffer<float>& input, int startSample, int numSamples, juce::AudioBuffer<float>& output);

    int getDelaySamples() const noexcept { return delaySamples; }

private:
    std::vector<std::vector<float>> lines;
    int delaySamples = 0;
    int position = 0;
};
