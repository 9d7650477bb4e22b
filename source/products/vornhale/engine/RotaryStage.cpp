#include "RotaryStage.h"

#include "products/vornhale/model/Saturation.h"
#include "products/vornhale/model/TurnTrigonometry.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace vornhale
{
namespace
{
constexpr float crossoverHz = 800.0f;

// Samples in each rotor's ring: the largest Doppler delay at 192 kHz is well inside.
constexpr int ringSize = 2048;

// The rotors' orbit swings their distance to the pickups by up to ±0.17 m, about ±0.5 ms; this
// much delay plus the interpolator's reach keeps every read behind the write.
constexpr double baseDelaySeconds = 0.0007;
constexpr int interpolatorReach = 3;

// The bass element runs a little below synchronism, so the two bands drift against each other;
// the synchronous frequency follows the coil's relative to this one.
constexpr double bassSpeedRatio = 0.86;
constexpr double syncReferenceHz = 800.0;

// The two pickups' sum drives the stage's saturation at this gain.
constexpr float pickupDrive = 1.35f;

struct Element
{
    double orbitRadius;   // metres per unit of depth
    double patternFloor;  // level toward the back of the element
    double patternAmount; // per unit of depth
};

// The treble element, then the bass drum.
constexpr Element elements[] = { { .orbitRadius = 0.17, .patternFloor = 0.3, .patternAmount = 1.0 },
                                 { .orbitRadius = 0.15, .patternFloor = 0.5, .patternAmount = 0.5 } };

// Pickups one metre from the axis, 40° either side of the x axis.
constexpr double pickupAngle = 0.6981317;
constexpr double speedOfSound = 343.2; // m/s
} // namespace

void RotaryStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    baseDelay = juce::roundToInt (sampleRate * baseDelaySeconds) + interpolatorReach;
    crossover.prepare (sampleRate, crossoverHz);
    trebleRing.setSize (ringSize);
    bassRing.setSize (ringSize);
    reset();
}

void RotaryStage::reset()
{
    crossover.reset();

    // The treble element is light and spins up in under a second; the bass drum is heavy.
    treble = Rotor { .speed = 0.0, .phase = 0.0, .inertia = 0.5, .breakdownSlip = 0.25, .drag = 0.05, .slip = 0.0 };
    bass = Rotor { .speed = 0.0, .phase = 0.0, .inertia = 1.8, .breakdownSlip = 0.25, .drag = 0.05, .slip = 0.0 };

    trebleRing.clear();
    bassRing.clear();

    syncFrequency = 1.0;
    syncSourceFrequency = 0.0;
    syncSourceMode = nullptr;
}

void RotaryStage::process (const float* wet, const float* field, float* left, float* right, int numSamples,
                           const ModeSettings& mode, double coilFrequency)
{
    followCoil (mode, coilFrequency);

    for (int start = 0; start < numSamples; start += tile)
    {
        const int length = std::min (tile, numSamples - start);
        processTile (wet + start, field + start, left + start, right + start, length, mode);
        saturateInPlace (left + start, length);
        saturateInPlace (right + start, length);
    }
}

// The coil's frequency moves only at the coil's refreshes, so the power is recomputed only when it
// or the mode has changed.
void RotaryStage::followCoil (const ModeSettings& mode, double coilFrequency)
{
    if (coilFrequency != syncSourceFrequency || &mode != syncSourceMode)
    {
        syncFrequency = mode.syncBaseFrequency * std::pow (coilFrequency / syncReferenceHz, mode.syncExponent);
        syncSourceFrequency = coilFrequency;
        syncSourceMode = &mode;
    }
}

void RotaryStage::processTile (const float* x, const float* field, float* left, float* right, int numSamples, const ModeSettings& mode)
{
    float lows[tile], highs[tile];
    double phases[2][tile];
    PickupPaths paths;

    splitAndSpin (x, lows, highs, phases, numSamples);
    tracePaths (field, phases, mode.rotorDepthScale, paths, numSamples);
    hear (lows, highs, paths, left, right, numSamples);
}

// The three steps are inline in processTile, for speed (docs/performance.md).
inline void RotaryStage::splitAndSpin (const float* x, float* lows, float* highs, double (&phases)[2][tile], int numSamples)
{
    pedal::StateVariableFilter lowPass = crossover;
    Rotor trebleRotor = treble, bassRotor = bass;
    const double dt = 1.0 / sampleRate;
    const double trebleTarget = syncFrequency;
    const double bassTarget = bassSpeedRatio * syncFrequency;

    for (int j = 0; j < numSamples; ++j)
    {
        lows[j] = lowPass.processLowPass (x[j]);
        highs[j] = x[j] - lows[j];

        trebleRotor.update (trebleTarget, dt);
        bassRotor.update (bassTarget, dt);
        phases[0][j] = trebleRotor.phase;
        phases[1][j] = bassRotor.phase;
    }

    crossover = lowPass;
    treble = trebleRotor;
    bass = bassRotor;
}

// Each element orbits by the field's depth and faces outwards; a pickup hears it later and
// quieter the further it is, and louder from the front.
inline void RotaryStage::tracePaths (const float* field, const double (&phases)[2][tile], double depthScale, PickupPaths& paths, int numSamples) const
{
    const double pickupX = std::cos (pickupAngle);
    const double pickupY[2] = { -std::sin (pickupAngle), std::sin (pickupAngle) };
    const double delayAtRest = baseDelay;

    for (std::size_t element = 0; element < 2; ++element)
    {
        const auto& geometry = elements[element];

        for (int j = 0; j < numSamples; ++j)
        {
            const double depth = (double) field[j] * depthScale;
            const double radius = geometry.orbitRadius * depth;
            const double amount = geometry.patternAmount * depth;
            const auto [sinTheta, cosTheta] = sineCosineOfTurns (phases[element][j]);

            for (std::size_t pickup = 0; pickup < 2; ++pickup)
            {
                const double dx = pickupX - radius * sinTheta;
                const double dy = pickupY[pickup] - radius * cosTheta;
                const double distance = std::sqrt (dx * dx + dy * dy);

                const double facing = (dx * sinTheta + dy * cosTheta) / distance;
                const double pattern = geometry.patternFloor + (1.0 - geometry.patternFloor) * (1.0 + facing) / 2.0;
                paths.gains[element][pickup][j] = (float) ((1.0 / distance) * (1.0 + amount * (pattern - 1.0)));

                // Travel time beyond the one-metre rest distance is the Doppler delay.
                paths.delays[element][pickup][j] = (float) ((distance - 1.0) / speedOfSound * sampleRate + delayAtRest);
            }
        }
    }
}

// The two rings are written in step, so each sample's four reads (each element as each pickup
// hears it) run together.
inline void RotaryStage::hear (const float* lows, const float* highs, const PickupPaths& paths, float* left, float* right, int numSamples)
{
    const std::array<const RotorRing*, 4> rings = { &trebleRing, &bassRing, &trebleRing, &bassRing };
    float* const outputs[2] = { left, right };

    for (int j = 0; j < numSamples; ++j)
    {
        trebleRing.write (highs[j]);
        bassRing.write (lows[j]);

        const auto heard = RotorRing::readFour (rings, { paths.delays[0][0][j], paths.delays[1][0][j],
                                                         paths.delays[0][1][j], paths.delays[1][1][j] });

        for (std::size_t pickup = 0; pickup < 2; ++pickup)
        {
            float sum = 0.0f;
            for (std::size_t element = 0; element < 2; ++element)
                sum += heard[2 * pickup + element] * paths.gains[element][pickup][j];

            outputs[pickup][j] = pickupDrive * sum;
        }
    }
}
} // namespace vornhale
