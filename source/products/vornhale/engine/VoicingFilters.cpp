#include "VoicingFilters.h"

namespace
{
constexpr float lowPassHz = 9000.0f;
constexpr float highPassHz = 25.0f;
} // namespace

void VoicingFilters::prepare (double oversampledRate)
{
    lowPass.prepare (oversampledRate, lowPassHz);
    highPass.prepare (oversampledRate, highPassHz);
}

void VoicingFilters::reset()
{
    lowPass.reset();
    highPass.reset();
}

void VoicingFilters::process (float* samples, int numSamples)
{
    VoicingFilters filters = *this;

    for (int i = 0; i < numSamples; ++i)
        samples[i] = filters.voice (samples[i]);

    *this = filters;
}
