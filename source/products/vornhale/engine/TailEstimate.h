#pragma once

#include "products/vornhale/model/ModeSettings.h"

namespace vornhale
{
// How long the effect can sound on after its input stops in a mode, for any knob setting: the
// decay of its slowest resonance to 90 dB below the output's peak, plus the latency (in seconds).
double tailSecondsInMode (const ModeSettings& mode, double latencySeconds);
} // namespace vornhale
