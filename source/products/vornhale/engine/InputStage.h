#pragma once

#include "pedal/dsp/StateVariableFilter.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace vornhale
{
// The pedal's input: non-finite samples from upstream enter as silence, and the channels' mean,
// through a 60 Hz high-pass that keeps rumble out of the coil, is the mono signal the coil hears.
class InputStage
{
public:
    void prepare (double sampleRate);
    void reset();

    // Replaces non-finite samples of the first numChannels channels with silence, in place, and
    // writes the channels' mean through the high-pass into mono, calling alongside(i) after each
    // sample i: work of other stages that fills the time the high-pass's recursion leaves idle.
    template <typename Alongside>
    void process (const std::array<float*, 2>& channels, int numChannels, int numSamples, float* mono, Alongside&& alongside)
    {
        const float channelScale = 1.0f / (float) numChannels;
        pedal::StateVariableFilter filter = highPass;

        for (int i = 0; i < numSamples; ++i)
        {
            float sum = 0.0f;
            for (std::size_t channel = 0; channel < (std::size_t) numChannels; ++channel)
            {
                // A non-finite sample would live on in the filters, the oversampler and the dry
                // line long after it passed.
                float& sample = channels[channel][i];
                sample = std::isfinite (sample) ? sample : 0.0f;
                sum += sample;
            }

            mono[i] = filter.processHighPass (sum * channelScale);
            alongside (i);
        }

        highPass = filter;
    }

private:
    pedal::StateVariableFilter highPass;
};
} // namespace vornhale
