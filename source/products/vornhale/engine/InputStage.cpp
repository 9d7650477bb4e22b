/*
 * Tunes and clears the one high-pass that the per-sample loop runs through.
 */
#include "InputStage.h"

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

} // namespace vornhale
