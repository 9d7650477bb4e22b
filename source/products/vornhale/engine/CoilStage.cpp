#include "CoilStage.h"

#include "products/vornhale/model/CoilTuning.h"
#include "products/vornhale/model/Saturation.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vornhale
{
namespace
{
// Full-scale audio charges the primary to 30 kV. A primary voltage past a gigavolt is a runaway
// (a state that no input could reach): the coil goes back to rest.
constexpr double fullScaleVolts = 30000.0;
constexpr double runawayVolts = 1e9;

// Until the first refresh the gap is set too far apart to fire.
constexpr double openGapBreakdownVolts = 1e9;

// The coil's voltages into the saturation: the output node's against the breakdown voltage
// (within these limits), and the primary's against full scale at the reference breakdown voltage,
// less as the breakdown voltage falls, and never against less than a floor.
constexpr double lowestOutputNormalisingVolts = 800.0;
constexpr double highestOutputNormalisingVolts = 12000.0;
constexpr double outputNodeWeight = 0.9;
constexpr double primaryVoltageWeight = 0.55;
constexpr double referenceBreakdownVolts = 36000.0;
constexpr double primaryNormalisingExponent = 0.7;
constexpr double lowestPrimaryNormalisingVolts = 2000.0;

// The drive follows the resonance knob: base + rise·resonance, times the mode's gain.
constexpr float driveBase = 0.9f;
constexpr float driveRise = 1.6f;

// The crackle: its level at full spark activity, and how far the activity moves toward the gap's
// state per oversampled sample (a time constant of about 2.6 ms at 48 kHz).
constexpr float crackleLevel = 0.03f;
constexpr float sparkActivityFollow = 0.002f;

// The circuit follows the knobs every 64 oversampled samples, which keeps the powers, logarithms
// and roots of the tuning off the per-sample path.
constexpr int refreshInterval = 64;

// xorshift32: cheap, allocation-free white noise for the crackle, as sixteen random bits scaled
// to -1..1.
float nextCrackle (std::uint32_t& noise)
{
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    return (float) (noise & 0xffffu) * (1.0f / 32768.0f) - 1.0f;
}
} // namespace

void CoilStage::prepare (double hostSampleRate)
{
    sampleRate = hostSampleRate;
    stepper.reset();
    tunedFor.reset();
}

void CoilStage::reset (const CoilTuning& tuning)
{
    coil.tuning() = tuning;
    std::fill (std::begin (coil.state), std::end (coil.state), 0.0);
    coil.gapConducting = false;
    coil.breakdownVoltage = openGapBreakdownVolts;
    stepper.reset();
    tunedFor.reset();
    noise = noiseSeed;
    activity = 0.0f;
}

void CoilStage::process (float* upsampled, int numHostSamples, const Controls& controls, const ModeSettings& mode)
{
    processRuns<false> (upsampled, numHostSamples, controls, mode, nullptr);
}

void CoilStage::process (float* upsampled, int numHostSamples, const Controls& controls, const ModeSettings& mode, VoicingFilters& voicing)
{
    processRuns<true> (upsampled, numHostSamples, controls, mode, &voicing);
}

template <bool voiced>
void CoilStage::processRuns (float* upsampled, int numHostSamples, const Controls& controls, const ModeSettings& mode, VoicingFilters* voicing)
{
    const int numUpsampled = numHostSamples * coilOversamplingFactor;
    int voicedUpTo = 0;

    for (int runStart = 0; runStart < numUpsampled; runStart += refreshInterval)
    {
        const int hostIndex = std::min (runStart / coilOversamplingFactor, numHostSamples - 1);
        refresh (controls, hostIndex, mode);
        const int runEnd = std::min (runStart + refreshInterval, numUpsampled);
        voicedUpTo = runCircuit<voiced> (upsampled, runStart, runEnd, numHostSamples, controls.resonance, mode, voicing, voicedUpTo);

        if constexpr (voiced)
            saturateInPlace (upsampled + runStart, runEnd - runStart);
    }

    if constexpr (voiced)
        voicing->process (upsampled + voicedUpTo, numUpsampled - voicedUpTo);
}

void CoilStage::refresh (const Controls& controls, int hostIndex, const ModeSettings& mode)
{
    // Compared bit for bit: the same bits give the same tuning.
    const TunedFor wanted { .arcBits = std::bit_cast<std::uint32_t> (controls.arc[hostIndex]),
                           .frequencyBits = std::bit_cast<std::uint32_t> (controls.frequency[hostIndex]),
                           .resonanceBits = std::bit_cast<std::uint32_t> (controls.resonance[hostIndex]),
                           .mode = &mode };
    if (tunedFor == wanted)
        return;

    tunedFor = wanted;
    tuneCoil (mode, controls.frequency[hostIndex], controls.resonance[hostIndex], sampleRate, coil.tuning());
    coil.breakdownVoltage = paschenBreakdownVoltage (controls.arc[hostIndex]);

    const bool threeCoils = mode.coilCount > 2;
    // Voltage step-up from the primary to the output node.
    const double voltageRatio = mode.secondaryTurnsRatio * (threeCoils ? mode.tertiaryTurnsRatio : 1.0);
    const double breakdown = coil.breakdownVoltage;

    scales = { .outputNode = threeCoils ? 4 : 2,
               .outputScale = 1.0 / (std::clamp (breakdown, lowestOutputNormalisingVolts, highestOutputNormalisingVolts) * voltageRatio),
               .primaryScale = 1.0 / std::max (fullScaleVolts * std::pow (std::min (breakdown, referenceBreakdownVolts) / referenceBreakdownVolts,
                                                                          primaryNormalisingExponent),
                                               lowestPrimaryNormalisingVolts) };
    stepper.emplace (coil, 1.0 / (coilOversamplingFactor * sampleRate));
}

// Inline in the runs' loop, for speed (docs/performance.md).
template <bool voiced>
inline int CoilStage::runCircuit (float* upsampled, int runStart, int runEnd, int numHostSamples, const float* resonance,
                                  const ModeSettings& mode, VoicingFilters* voicing, int voicedUpTo)
{
    CoilStepper& tunedStepper = *stepper;
    float sparks = activity;
    std::uint32_t crackleNoise = noise;
    VoicingFilters filters = voiced ? *voicing : VoicingFilters {};

    for (int j = runStart; j < runEnd; ++j)
    {
        tunedStepper.step (coil, fullScaleVolts * (double) upsampled[j]);

        if (! std::isfinite (coil.state[0]) || std::abs (coil.state[0]) > runawayVolts)
        {
            std::fill (std::begin (coil.state), std::end (coil.state), 0.0);
            coil.gapConducting = false;
        }

        sparks += ((coil.gapConducting ? 1.0f : 0.0f) - sparks) * sparkActivityFollow;
        const float crackle = nextCrackle (crackleNoise);

        const int hostIndex = std::min (j / coilOversamplingFactor, numHostSamples - 1);
        const float drive = (driveRise * resonance[hostIndex] + driveBase) * mode.driveGain;
        const double driven = (double) drive * outputNodeWeight * coil.state[scales.outputNode] * scales.outputScale
                              + primaryVoltageWeight * coil.state[0] * scales.primaryScale;

        upsampled[j] = (float) driven + crackle * (crackleLevel * sparks);

        if constexpr (voiced)
            if (voicedUpTo < runStart)
            {
                upsampled[voicedUpTo] = filters.voice (upsampled[voicedUpTo]);
                ++voicedUpTo;
            }
    }

    activity = sparks;
    noise = crackleNoise;
    if constexpr (voiced)
        *voicing = filters;
    return voicedUpTo;
}
} // namespace vornhale
