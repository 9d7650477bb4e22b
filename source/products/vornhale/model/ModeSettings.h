#pragma once

#include "products/vornhale/VornhaleParameters.h"

#include <juce_core/juce_core.h>

#include <array>

namespace vornhale
{
// What the mode lever changes: the coil's build, the rotors' speed and depth, the drive and
// whether the Schumann resonators sound.
struct ModeSettings
{
    int coilCount;
    double secondaryTurnsRatio;
    double tertiaryTurnsRatio;
    double tertiaryTuning;      // tertiary resonance as a multiple of the primary's
    double syncBaseFrequency;   // rotors' synchronous frequency in Hz at a coil frequency of 800 Hz
    double syncExponent;        // how steeply the synchronous frequency follows the coil's
    double rotorDepthScale;     // depth of the rotary stage at a field of 1
    bool resonatorsEnabled;
    float driveGain;
};

// Indexed by the lever position (VornhaleMode).
inline constexpr std::array<ModeSettings, VornhaleMode::count> modeTable { {
    { .coilCount = 2, .secondaryTurnsRatio = 6.0, .tertiaryTurnsRatio = 1.0, .tertiaryTuning = 1.0,
      .syncBaseFrequency = 0.8, .syncExponent = 0.5, .rotorDepthScale = 0.6, .resonatorsEnabled = false, .driveGain = 0.5f },
    { .coilCount = 3, .secondaryTurnsRatio = 6.0, .tertiaryTurnsRatio = 1.6, .tertiaryTuning = 0.5,
      .syncBaseFrequency = 2.0, .syncExponent = 0.5, .rotorDepthScale = 0.85, .resonatorsEnabled = false, .driveGain = 1.4f },
    { .coilCount = 3, .secondaryTurnsRatio = 7.0, .tertiaryTurnsRatio = 1.6, .tertiaryTuning = 1.5,
      .syncBaseFrequency = 7.83, .syncExponent = 0.25, .rotorDepthScale = 1.0, .resonatorsEnabled = true, .driveGain = 0.85f },
} };

// The mode parameter arrives as a float choice index; anything outside the lever's positions
// lands on the nearest end.
inline int resolveModeIndex (float modeValue)
{
    return juce::jlimit (0, VornhaleMode::count - 1, juce::roundToInt (modeValue));
}
} // namespace vornhale
