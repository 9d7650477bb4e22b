/*
 * Band-limits samples in place, low-pass then high-pass, carrying filter state from one call to
 * the next.
 */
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
    StateVariableFilter low = lowPass;
    StateVariableFilter high = highPass;

    for (int i = 0; i < numSamples; ++i)
        samples[i] = high.processHighPass (low.processLowPass (samples[i]));

    // The loop advanced only the local copies; without this the next block would start from stale
    // state.
    lowPass = low;
    highPass = high;
}
