#pragma once

#include "products/vornhale/VornhaleParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace vornhale
{
// The five knobs' glides: a knob turned moves to its new value over a few tens of milliseconds
// instead of jumping, one value per host sample, written out a block at a time for the stages.
class KnobRamps
{
public:
    // Sets the ramps' lengths for a sample rate and obtains room for a block of values.
    void prepare (double sampleRate, int maxBlockSize);

    // The next block starts at the values given next rather than gliding to them.
    void reset() noexcept { firstBlock = true; }

    // The knobs' values for the coming block, by parameter slot: the first block after a reset
    // starts at them, every later one glides toward them.
    void setTargets (const float (&values)[VornhaleParameter::count]);

    // Each knob's next numSamples values, from the start of its ramp.
    void advance (int numSamples);

    // A knob's values over the block last advanced.
    const float* ramp (VornhaleParameter::Slot knob) const noexcept { return ramps[(std::size_t) knob].data(); }

private:
    std::array<juce::SmoothedValue<float>, VornhaleParameter::knobCount> smoothers;
    std::array<std::vector<float>, VornhaleParameter::knobCount> ramps;
    bool firstBlock = true;
};
} // namespace vornhale
