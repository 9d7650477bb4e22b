#pragma once

#include <juce_core/juce_core.h>

#include <array>

// What the mode lever changes: the coil's build, the rotors' speed and depth, the drive and
// whether the Schumann resonators sound.
struct ModeSettings
{
    int coilCount;
    double secondaryTurnsRatio;
    double tertiaryTurnsRatio;
    double tertiaryTuning;      // tertiary resonance as a multiple of the primary's
    double syncBaseFrequency;   // rotors' synchronous frequency in Hz at a coil frequency of 800 Hz
    double syncExponent;
    double rotorDepthScale;
    bool resonatorsEnabled;
    float driveGain;
};

// Indexed by the lever position: Coil, Tower, Wardenclyffe.
inline constexpr std::array<ModeSettings, 3> modeTable { {
    { 2, 6.0, 1.0, 1.0, 0.8, 0.5, 0.6, false, 0.5f },
    { 3, 6.0, 1.6, 0.5, 2.0, 0.5, 0.85, false, 1.4f },
    { 3, 7.0, 1.6, 1.5, 7.83, 0.25, 1.0, true, 0.85f },
} };

// The mode parameter arrives as a float choice index; anything outside the lever's positions
// lands on the nearest end.
inline int resolveModeIndex (float modeValue)
{
    return juce::jlimit (0, 2, juce::roundToInt (modeValue));
}
