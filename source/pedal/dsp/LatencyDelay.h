#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace pedal
{
// Delays each channel by a whole number of samples, so that the signal a pedal passes while it is
// switched off arrives exactly as late as the effect's: the host compensates the plug-in's reported
// latency either way, and a track that jumped early while the pedal is off would comb against the
// tracks beside it.
class LatencyDelay
{
public:
    // Obtains the lines and fills them with silence.
    void prepare (int numChannels, int delaySamples);

    // Silence in every line, at the same delay; allocates nothing.
    void clear();

    // Writes the input's samples from startSample into the lines and the same samples, delayed,
    // into output from its start; channels beyond those prepared are left alone. Blocks of any
    // length, also shorter than the delay. The output's channels must not overlap the input's.
    void process (const juce::AudioBuffer<float>& input, int startSample, int numSamples, juce::AudioBuffer<float>& output);

private:
    // The last delaySamples samples of a channel, in a ring whose oldest sample is the next one out.
    struct Line
    {
        std::vector<float> ring;
        int oldest = 0;
    };

    std::vector<Line> lines;
    int delaySamples = 0;
};
} // namespace pedal
