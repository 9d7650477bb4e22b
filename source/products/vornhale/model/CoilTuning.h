#pragma once

#include "CoilCircuit.h"
#include "ModeSettings.h"

namespace vornhale
{
// The coil's tuning at the bottom of the frequency knob and its rise to the top, kept a fifth of
// the host rate below (well under the oversampled Nyquist rate); its quality at the bottom of the
// resonance knob and its rise to the top; its coupling at the bottom and its rise.
inline constexpr double lowestCoilFrequencyHz = 120.0;
inline constexpr double coilFrequencyRise = 33.0;
inline constexpr double highestCoilFrequencyPerHostRate = 0.2;
inline constexpr double lowestCoilQ = 2.0;
inline constexpr double coilQRise = 30.0;
inline constexpr double lowestCoupling = 0.12;
inline constexpr double couplingRise = 0.28;

// The coil's inductances, capacitances, resistances, coupling and corona thresholds for the
// frequency and resonance knobs (0..1) in a mode, at a host sample rate, written over `tuning`
// (the circuit retunes in place, a few thousand times a second while the knobs move).
void tuneCoil (const ModeSettings& mode, float frequencyKnob, float resonanceKnob, double sampleRate, CoilTuning& tuning);

// The same, as a new tuning.
inline CoilTuning tuneCoil (const ModeSettings& mode, float frequencyKnob, float resonanceKnob, double sampleRate)
{
    CoilTuning tuning;
    tuneCoil (mode, frequencyKnob, resonanceKnob, sampleRate, tuning);
    return tuning;
}
} // namespace vornhale
