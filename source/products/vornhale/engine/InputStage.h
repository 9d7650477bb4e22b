#pragma once

#include "pedal/dsp/StateVariableFilter.h"

#include <array>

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
    // writes the channels' mean through the high-pass into mono.
    void process (const std::array<float*, 2>& channels, int numChannels, int numSamples, float* mono);

private:
    pedal::StateVariableFilter highPass;
};
} // namespace vornhale
