#include "DryWetMix.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace vornhale
{
namespace
{
// A mono output takes the wet pair's sum at this gain, which keeps uncorrelated sides' power.
constexpr float monoWetGain = 0.7071f;
} // namespace

void DryWetMix::prepare (int latencySamples, int maxBlockSize)
{
    dryDelay.prepare (2, latencySamples);
    delayedDry.setSize (2, maxBlockSize, false, true, false);
}

void DryWetMix::reset()
{
    dryDelay.clear();
}

void DryWetMix::takeDry (const juce::AudioBuffer<float>& input, int start, int numSamples)
{
    dryDelay.process (input, start, numSamples, delayedDry);
}

// The dry and wet gains are the cosine and sine of one angle, worked out again only where the mix
// knob has moved (compared bit for bit, so that they are always those of the very value).
void DryWetMix::process (const std::array<float*, 2>& channels, int numChannels, int start, const float* left, const float* right,
                         const float* mixRamp, int numSamples) const
{
    const float* const dry[2] = { delayedDry.getReadPointer (0, start), delayedDry.getReadPointer (1, start) };
    float* const out[2] = { channels[0] + start, numChannels == 2 ? channels[1] + start : nullptr };
    float dryGain = 0.0f, wetGain = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        if (i == 0 || std::bit_cast<std::uint32_t> (mixRamp[start + i]) != std::bit_cast<std::uint32_t> (mixRamp[start + i - 1]))
        {
            const float angle = mixRamp[start + i] * juce::MathConstants<float>::halfPi;
            dryGain = std::cos (angle);
            wetGain = std::sin (angle);
        }

        if (numChannels == 2)
        {
            out[0][i] = dryGain * dry[0][i] + wetGain * left[i];
            out[1][i] = dryGain * dry[1][i] + wetGain * right[i];
        }
        else
        {
            out[0][i] = dryGain * dry[0][i] + wetGain * monoWetGain * (left[i] + right[i]);
        }
    }
}
} // namespace vornhale
