#pragma once

#include "products/vornhale/model/CoilCircuit.h"
#include "products/vornhale/model/ModeSettings.h"
#include "VoicingFilters.h"

#include <cstdint>
#include <optional>

namespace vornhale
{
// The coil runs at four times the host rate: two cascaded 2x half-band stages.
inline constexpr int coilOversamplingStages = 2;
inline constexpr int coilOversamplingFactor = 1 << coilOversamplingStages;

// The spark-gap coil as the signal path drives it: the oversampled input charges the circuit,
// one Runge-Kutta step per sample, and the coil's voltages come out as the saturation's drive,
// with crackle while the gap conducts. While the knobs move they retune the circuit every 64
// oversampled samples.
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
    // coil's drive into the saturation (not yet saturated): the circuit alone.
    void process (float* upsampled, int numHostSamples, const Controls& controls, const ModeSettings& mode);

    // The same samples through the whole of the coil's part of the chain: per sample, the circuit,
    // the saturation, then the voicing's 9 kHz low-pass and 25 Hz high-pass. Interleaved for speed
    // (docs/performance.md): each run of steps between two refreshes is saturated once its steps
    // are done, and the next run's steps voice it, one sample per step; the last run is voiced at
    // the end. Held equal to the plain order (process, saturateInPlace, VoicingFilters::process)
    // by the test CoilStage.VoicedPassIsThePlainOrder.
    void process (float* upsampled, int numHostSamples, const Controls& controls, const ModeSettings& mode, VoicingFilters& voicing);

    const CoilCircuit& circuit() const noexcept { return coil; }

    // How much of the time the gap has lately conducted (0..1), which sets the crackle's level.
    float sparkActivity() const noexcept { return activity; }

private:
    // What turns the coil's voltages into the drive between two refreshes.
    struct DriveScales
    {
        int outputNode = 2;        // V3 or V2 in the coil's state
        double outputScale = 0.0;  // per volt of the output node
        double primaryScale = 0.0; // per volt of the primary
    };

    // The knobs and the mode a refresh tuned the coil for; the mode is one of modeTable's, told
    // apart by its address.
    struct TunedFor
    {
        std::uint32_t arcBits, frequencyBits, resonanceBits;
        const ModeSettings* mode;

        bool operator== (const TunedFor&) const = default;
    };

    // Retunes the coil for the knobs at one host sample: the circuit's values, the drive's scales
    // for the new breakdown voltage and the stepper that folds them together. While the knobs and
    // the mode stand where the last refresh found them, all of it stands as it is.
    void refresh (const Controls& controls, int hostIndex, const ModeSettings& mode);

    // Both passes: with voicing, the saturation and the voicing interleaved with the circuit.
    template <bool voiced>
    void processRuns (float* upsampled, int numHostSamples, const Controls& controls, const ModeSettings& mode, VoicingFilters* voicing);

    // The circuit over the oversampled samples [runStart, runEnd), all at one tuning; with
    // voicing, it also voices the samples from `voicedUpTo` on, up to runStart, one per step, and
    // returns how far the voicing has come.
    template <bool voiced>
    inline int runCircuit (float* upsampled, int runStart, int runEnd, int numHostSamples, const float* resonance,
                           const ModeSettings& mode, VoicingFilters* voicing, int voicedUpTo);

    // The crackle's noise generator starts from here at every reset.
    static constexpr std::uint32_t noiseSeed = 22222;

    double sampleRate = 44100.0;
    CoilCircuit coil;
    // Built at the first refresh after a prepare or a reset, and again whenever the tuning changes.
    std::optional<CoilStepper> stepper;
    std::optional<TunedFor> tunedFor;
    DriveScales scales;
    std::uint32_t noise = noiseSeed;
    float activity = 0.0f;
};
} // namespace vornhale
