#pragma once

#include "pedal/dsp/StateVariableFilter.h"

namespace vornhale
{
// The band the saturated coil speaks in, at the oversampled rate: a 9 kHz low-pass takes the
// spark's hiss off the top and a 25 Hz high-pass keeps the primary's charge from reaching the
// output as an offset.
class VoicingFilters
{
public:
    void prepare (double oversampledRate);
    void reset();

    // Voices a run of samples in place.
    void process (float* samples, int numSamples);

    // Voices one sample.
    float voice (float x) noexcept { return highPass.processHighPass (lowPass.processLowPass (x)); }

private:
    pedal::StateVariableFilter lowPass;
    pedal::StateVariableFilter highPass;
};
} // namespace vornhale
