/*
 * Sets how long each knob glides and decides, a block at a time, whether the knobs jump or glide
 * to their new values; the values themselves are stepped out later by Advancing, so setTargets has
 * to run before it.
 */
#include "KnobRamps.h"

namespace vornhale
{
namespace
{
// Ramp lengths in seconds of the five knobs, by parameter slot.
constexpr double rampSeconds[VornhaleParameter::knobCount] = { 0.05, 0.03, 0.04, 0.05, 0.03 };
} // namespace

void KnobRamps::prepare (double sampleRate, int maxBlockSize)
{
    for (std::size_t knob = 0; knob < smoothers.size(); ++knob)
    {
        smoothers[knob].reset (sampleRate, rampSeconds[knob]);
        ramps[knob].assign ((std::size_t) maxBlockSize, 0.0f);
    }

    reset();
}

void KnobRamps::setTargets (const float (&values)[VornhaleParameter::count])
{
    for (std::size_t knob = 0; knob < smoothers.size(); ++knob)
    {
        // firstBlock is cleared only after the loop, so all the knobs take the same branch.
        if (firstBlock)
            smoothers[knob].setCurrentAndTargetValue (values[knob]);
        else
            smoothers[knob].setTargetValue (values[knob]);
    }

    firstBlock = false;
}
} // namespace vornhale
