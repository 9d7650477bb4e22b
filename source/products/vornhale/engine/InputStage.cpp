#include "InputStage.h"

#include <cmath>
#include <cstddef>

namespace vornhale
{
namespace
{
constexpr float inputHighPassHz = 60.0f;
} // namespace

void InputStage::prepare (double sampleRate)
{
    highPass.prepare (sampleRate, inputHighPassHz);
}

void InputStage::reset()
{
    highPass.reset();
}

void InputStage::process (const std::array<float*, 2>& channels, int numChannels, int numSamples, float* mono)
{
    const float channelScale = 1.0f / (float) numChannels;
    pedal::StateVariableFilter filter = highPass;

    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;
        for (std::size_t channel = 0; channel < (std::size_t) numChannels; ++channel)
        {
            // A non-finite sample would live on in the filters, the oversampler and the dry line
            // long after it passed.
            float& sample = channels[channel][i];
            sample = std::isfinite (sample) ? sample : 0.0f;
            sum += sample;
        }

        mono[i] = filter.processHighPass (sum * channelScale);
    }

    highPass = filter;
}
} // namespace vornhale
