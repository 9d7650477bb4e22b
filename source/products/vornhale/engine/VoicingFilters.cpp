/*
 * Runs samples through a low-pass and then a high-pass, both tuned for the rate given to prepare,
 * which must be the rate of the samples.
 */
#include "VoicingFilters.h"

namespace vornhale
{
namespace
{
constexpr float voicingLowPassHz = 9000.0f;
constexpr float voicingHighPassHz = 25.0f;
} // namespace

void VoicingFilters::prepare (double oversampledRate)
{
    lowPass.prepare (oversampledRate, voicingLowPassHz);
    highPass.prepare (oversampledRate, voicingHighPassHz);
}

void VoicingFilters::reset()
{
    lowPass.reset();
    highPass.reset();
}

void VoicingFilters::process (float* samples, int numSamples)
{
    // Working on a local copy spares a member load and store per sample; the filters' state must
    // be copied back, or the next run would start from stale memory.
    VoicingFilters filters = *this;

    for (int i = 0; i < numSamples; ++i)
        samples[i] = filters.voice (samples[i]);

    *this = filters;
}
} // namespace vornhale
