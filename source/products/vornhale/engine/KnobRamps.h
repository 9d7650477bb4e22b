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

    // The knobs' next values, written into the ramps from their start a sample at a time by the
    // loop that carries it: the input stage's, where the glides' steps fill the time its
    // high-pass's recursion leaves idle (docs/performance.md). All five advance side by side,
    // since each glide is a running sum and one knob after another would wait on every addition.
    // The ramps stand where the loop left them once it is destroyed.
    class Advancing
    {
    public:
        explicit Advancing (KnobRamps& knobRamps) noexcept : owner (knobRamps), gliding (knobRamps.smoothers)
        {
            for (std::size_t knob = 0; knob < values.size(); ++knob)
                values[knob] = knobRamps.ramps[knob].data();
        }

        ~Advancing() { owner.smoothers = gliding; }

        // Every knob's value at sample i of the block, the samples taken in order from 0.
        void operator() (int i) noexcept
        {
            for (std::size_t knob = 0; knob < gliding.size(); ++knob)
                values[knob][i] = gliding[knob].getNextValue();
        }

    private:
        KnobRamps& owner;
        std::array<juce::SmoothedValue<float>, VornhaleParameter::knobCount> gliding;
        std::array<float*, VornhaleParameter::knobCount> values;

        JUCE_DECLARE_NON_COPYABLE (Advancing)
    };

    // A knob's values over the block last advanced.
    const float* ramp (VornhaleParameter::Slot knob) const noexcept { return ramps[(std::size_t) knob].data(); }

private:
    std::array<juce::SmoothedValue<float>, VornhaleParameter::knobCount> smoothers;
    std::array<std::vector<float>, VornhaleParameter::knobCount> ramps;
    bool firstBlock = true;
};
} // namespace vornhale
