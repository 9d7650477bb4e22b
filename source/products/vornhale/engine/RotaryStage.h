#pragma once

#include "pedal/dsp/DelayLine.h"
#include "pedal/dsp/StateVariableFilter.h"
#include "products/vornhale/model/ModeSettings.h"
#include "products/vornhale/model/Rotor.h"

namespace vornhale
{
// The two-rotor rotary speaker: an 800 Hz crossover feeds a light treble element and a heavy bass
// drum, spun by induction motors toward a synchronous frequency that follows the coil's; two
// pickups 40° either side of the axis hear each element with its Doppler delay and its radiation
// pattern, and their sums are saturated into the wet stereo pair.
class RotaryStage
{
public:
    void prepare (double sampleRate);

    // Both rotors at rest, the rings silent.
    void reset();

    // How far behind the input the stage's output lies with the rotors' orbit at zero.
    int getLatencySamples() const noexcept { return baseDelay; }

    // The mono wet signal and the field knob's ramp in, the saturated left/right pair out; the
    // rotors' target follows the coil's frequency in the mode.
    void process (const float* wet, const float* field, float* left, float* right, int numSamples,
                  const ModeSettings& mode, double coilFrequency);

    const Rotor& trebleRotor() const noexcept { return treble; }
    const Rotor& bassRotor() const noexcept { return bass; }

    // The frequency the treble rotor's motor drives toward, in Hz.
    double synchronousFrequency() const noexcept { return syncFrequency; }

private:
    using RotorRing = pedal::DelayLine<pedal::DelayInterpolation::catmullRom>;

    // Longest run of samples the stage takes at a time.
    static constexpr int tile = 64;

    // Where a tile's samples are heard: by element (treble, bass), then pickup (left, right).
    struct PickupPaths
    {
        float delays[2][2][tile];
        float gains[2][2][tile];
    };

    void followCoil (const ModeSettings& mode, double coilFrequency);

    // The pickups' sums over a tile, before the saturation.
    void processTile (const float* x, const float* field, float* left, float* right, int numSamples, const ModeSettings& mode);

    // The crossover's two bands of a tile, and each rotor's angle at each of its samples.
    inline void splitAndSpin (const float* x, float* lows, float* highs, double (&phases)[2][tile], int numSamples);

    inline void tracePaths (const float* field, const double (&phases)[2][tile], double depthScale, PickupPaths& paths, int numSamples) const;

    inline void hear (const float* lows, const float* highs, const PickupPaths& paths, float* left, float* right, int numSamples);

    double sampleRate = 44100.0;
    int baseDelay = 30;
    pedal::StateVariableFilter crossover;
    Rotor treble;
    Rotor bass;
    RotorRing trebleRing;
    RotorRing bassRing;
    double syncFrequency = 1.0;

    // What syncFrequency was last computed from; it is recomputed only when one of them changes.
    double syncSourceFrequency = 0.0;
    const ModeSettings* syncSourceMode = nullptr;
};
} // namespace vornhale
