#pragma once

#include "products/vornhale/CoilCircuit.h"
#include "products/vornhale/ModeSettings.h"

#include <cstdint>

// The coil runs at four times the host rate: two cascaded 2x half-band stages.
inline constexpr int coilOversamplingStages = 2;
inline constexpr int coilOversamplingFactor = 1 << coilOversamplingStages;

// The spark-gap coil as the signal path drives it: the oversampled input charges the circuit,
// one Runge-Kutta step per sample, and the coil's voltages come out as the saturation's drive,
// with crackle while the gap conducts. The knobs retune the circuit every few dozen samples.
class CoilStage
{
public:
    // The knobs' ramps the coil follows, one value per host sample.
    struct Controls
    {
        const float* arc;
        const float* frequency;
        const float* resonance;
    };

    void prepare (double hostSampleRate);

    // The coil at rest with the given tuning and its gap too far apart to fire until the first
    // refresh.
    void reset (const CoilTuning& tuning);

    // Replaces numHostSamples · coilOversamplingFactor oversampled input samples in place with the
    // coil's drive into the saturation (not yet saturated).
    void process (float* upsampled, int numHostSamples, const Controls& controls, const ModeSettings& mode);

    const CoilCircuit& circuit() const noexcept { return coil; }

    // How much of the time the gap has lately conducted (0..1), which sets the crackle's level.
    float sparkActivity() const noexcept { return activity; }

private:
    // What turns the coil's voltages into the drive between two refreshes.
    struct DriveScales
    {
        int outputNode;      // V3 or V2 in the coil's state
        double outputScale;  // per volt of the output node
        double primaryScale; // per volt of the primary
    };

    // Retunes the coil for the knobs at one host sample; the drive's scales follow the new
    // breakdown voltage.
    DriveScales refresh (const Controls& controls, int hostIndex, const ModeSettings& mode);

    // The circuit over the oversampled samples [runStart, runEnd), all at one tuning.
    void runCircuit (float* upsampled, int runStart, int runEnd, int numHostSamples, const float* resonance,
                     const DriveScales& scales, const ModeSettings& mode);

    // The crackle's noise generator starts from here at every reset.
    static constexpr std::uint32_t noiseSeed = 22222;

    double sampleRate = 44100.0;
    CoilCircuit coil;
    std::uint32_t noise = noiseSeed;
    float activity = 0.0f;
};
