#include "VornhaleDSP.h"

#include "products/vornhale/model/Saturation.h"
#include "products/vornhale/model/TurnTrigonometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace
{
using namespace VornhaleParameter;

constexpr int oversamplingStages = 2; // two cascaded 2x stages: 4x
constexpr int oversamplingFactor = 1 << oversamplingStages;

constexpr double inputHighPassHz = 60.0;
constexpr double crossoverHz = 800.0;
constexpr double coilLowPassHz = 9000.0;
constexpr double coilHighPassHz = 25.0;

// Samples in each rotor's ring: the largest Doppler delay at 192 kHz is well inside.
constexpr int rotorRingSize = 2048;

// Ramp lengths in seconds of the five knob smoothers, by parameter slot.
constexpr double smootherRampSeconds[knobCount] = { 0.05, 0.03, 0.04, 0.05, 0.03 };

// Extra samples on the dry lines beyond the latency they delay by.
constexpr int dryLineMargin = 8;

// The coil's tuning at the bottom of the frequency knob and its rise to the top, kept a fifth of
// the host rate below (well under the oversampled Nyquist rate); its quality at the bottom of the
// resonance knob and its rise to the top; its coupling at the bottom and its rise.
constexpr double lowestCoilFrequencyHz = 120.0;
constexpr double coilFrequencyRise = 33.0;
constexpr double highestCoilFrequencyPerHostRate = 0.2;
constexpr double lowestCoilQ = 2.0;
constexpr double coilQRise = 30.0;
constexpr double lowestCoupling = 0.12;
constexpr double couplingRise = 0.28;

// The gap's arc resistance as a fraction of the primary's impedance; the corona leak at a coil's
// top as a fraction of its capacitor's admittance at resonance; the voltage per turn of the
// secondary above which the top sprays corona.
constexpr double gapResistancePerImpedance = 0.08;
constexpr double leakPerAdmittance = 0.7;
constexpr double coronaVoltsPerTurn = 10000.0;

// Full-scale audio charges the primary to 30 kV. A primary voltage past a gigavolt is a runaway
// (a state that no input could reach): the coil goes back to rest.
constexpr double fullScaleVolts = 30000.0;
constexpr double runawayVolts = 1e9;

// Until the first control refresh the gap is set too high to fire.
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

// Coefficients follow the controls every 64 oversampled samples, which keeps the powers,
// logarithms and roots of the mapping off the per-sample path.
constexpr int coilRefreshInterval = 64;

// The rotors' orbit swings their distance to the pickups by up to ±0.17 m, about ±0.5 ms; this
// much delay plus the interpolator's reach keeps every read behind the write.
constexpr double rotaryBaseDelaySeconds = 0.0007;
constexpr int interpolatorReach = 3;

// The bass element runs a little below synchronism, so the two bands drift against each other;
// the synchronous frequency follows the coil's relative to this one.
constexpr double bassRotorSpeedRatio = 0.86;
constexpr double syncReferenceHz = 800.0;

// The two pickups' sum drives the stage's saturation at this gain.
constexpr float pickupDrive = 1.35f;

// A mono output takes the wet pair's sum at this gain, which keeps uncorrelated sides' power.
constexpr float monoWetGain = 0.7071f;

// The effect's tail ends where its output has fallen this far below its loudest: hosts take a
// track 90 dB below full scale for silent.
constexpr double tailDepthDecibels = 90.0;

// Seconds until the impulse response of two exponential decays in series, at the given rates in
// nepers per second (a rate of 0: no second stage), falls the given number of nepers below its peak.
double seriesDecaySeconds (double firstRate, double secondRate, double depthNepers)
{
    if (secondRate <= 0.0)
        return depthNepers / firstRate;

    // Equal rates give t·e^(−at), the limit of the difference below; keep the two apart.
    const double slower = std::min (firstRate, secondRate);
    const double faster = std::max (std::max (firstRate, secondRate), slower * (1.0 + 1.0e-6));
    const auto response = [=] (double t) { return std::exp (-slower * t) - std::exp (-faster * t); };

    const double peakTime = std::log (faster / slower) / (faster - slower);
    const double floorLevel = response (peakTime) * std::exp (-depthNepers);

    // Past its peak the response only falls: halve the interval that holds the floor's crossing.
    double early = peakTime;
    double late = peakTime + 2.0 * (depthNepers + 1.0) / slower;
    for (int halving = 0; halving < 60; ++halving)
    {
        const double middle = 0.5 * (early + late);
        (response (middle) > floorLevel ? early : late) = middle;
    }

    return late;
}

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

VornhaleDSP::VornhaleDSP()
    : oversampling (oversamplingStages)
{
}

VornhaleDSP::~VornhaleDSP() = default;

void VornhaleDSP::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = std::max (16, maxBlockSize);

    inputHighPass.prepare (sampleRate, (float) inputHighPassHz);
    crossoverLowPass.prepare (sampleRate, (float) crossoverHz);
    coilLowPass.prepare (sampleRate * oversamplingFactor, (float) coilLowPassHz);
    coilHighPass.prepare (sampleRate * oversamplingFactor, (float) coilHighPassHz);

    oversampling.prepare (blockSize);

    rotaryBaseDelay = juce::roundToInt (sampleRate * rotaryBaseDelaySeconds) + interpolatorReach;
    latencySamples = getLatencySamples();

    resonators.prepare (sampleRate);
    trebleRing.setSize (rotorRingSize);
    bassRing.setSize (rotorRingSize);
    monoBuffer.setSize (1, blockSize, false, true, false);

    for (auto& line : dryLines)
        line.setSize (latencySamples + dryLineMargin);

    for (auto* buffer : { &delayedDry[0], &delayedDry[1], &arcBuffer, &fieldBuffer,
                          &frequencyBuffer, &resonanceBuffer, &mixBuffer })
        buffer->assign ((std::size_t) blockSize, 0.0f);

    const auto smoothers = knobSmoothers();
    for (size_t slot = 0; slot < smoothers.size(); ++slot)
        smoothers[slot]->reset (sampleRate, smootherRampSeconds[slot]);

    reset();
}

void VornhaleDSP::reset()
{
    for (auto* filter : { &inputHighPass, &crossoverLowPass, &coilLowPass, &coilHighPass })
        filter->reset();

    oversampling.reset();

    std::fill (std::begin (coil.state), std::end (coil.state), 0.0);
    coil.gapConducting = false;
    coil.breakdownVoltage = openGapBreakdownVolts;
    noiseState = 22222;
    sparkActivity = 0.0f;

    updateCoil (parameterValues[frequency], parameterValues[resonance]);

    resonators.clear();

    // The treble element is light and spins up in under a second; the bass drum is heavy.
    trebleRotor = Rotor { .speed = 0.0, .phase = 0.0, .inertia = 0.5, .breakdownSlip = 0.25, .drag = 0.05, .slip = 0.0 };
    bassRotor = Rotor { .speed = 0.0, .phase = 0.0, .inertia = 1.8, .breakdownSlip = 0.25, .drag = 0.05, .slip = 0.0 };

    trebleRing.clear();
    bassRing.clear();

    syncFrequency = 1.0;
    syncSourceFrequency = 0.0;
    syncSourceMode = nullptr;

    for (auto& line : dryLines)
        line.clear();

    firstBlock = true;
}

int VornhaleDSP::getLatencySamples() const
{
    return juce::roundToInt (oversampling.getLatencyInSamples()) + rotaryBaseDelay;
}

double VornhaleDSP::getTailSeconds() const
{
    double longest = 0.0;
    for (std::size_t modeIndex = 0; modeIndex < modeTable.size(); ++modeIndex)
        longest = std::max (longest, getTailSecondsInMode ((int) modeIndex));
    return longest;
}

double VornhaleDSP::getTailSecondsInMode (int modeIndex) const
{
    const auto& settings = modeTable[(std::size_t) resolveModeIndex ((float) modeIndex)];
    const double depthNepers = tailDepthDecibels / 20.0 * std::log (10.0);

    // Each loop of the coil rings at its own resonance ω with the quality Q of the resonance knob,
    // its amplitude falling at ω/2Q nepers a second: the slowest is the lowest-tuned loop with
    // the knobs at the bottom of the frequency range and the top of the resonance range. The
    // gap, when it fires, and the corona leaks only take energy out faster.
    const double lowestLoopHz = lowestCoilFrequencyHz * (settings.coilCount > 2 ? std::min (1.0, settings.tertiaryTuning) : 1.0);
    const double highestQ = lowestCoilQ * coilQRise;
    const double coilRate = juce::MathConstants<double>::twoPi * lowestLoopHz / (2.0 * highestQ);

    // A comb of quality Q loses π/Q nepers a period, π·f/Q a second; the damping inside its loop
    // only adds to that. The resonators hear the coil's ring, so the two decays run in series.
    double resonatorRate = 0.0;
    if (settings.resonatorsEnabled)
    {
        resonatorRate = std::numeric_limits<double>::max();
        for (std::size_t resonator = 0; resonator < resonatorFrequencies.size(); ++resonator)
            resonatorRate = std::min (resonatorRate, juce::MathConstants<double>::pi * resonatorFrequencies[resonator] / resonatorQ[resonator]);
    }

    // The output trails the input by the latency.
    return seriesDecaySeconds (coilRate, resonatorRate, depthNepers) + latencySamples / sampleRate;
}

void VornhaleDSP::setParameter (int index, float value)
{
    if ((unsigned int) index < (unsigned int) std::size (parameterValues))
        parameterValues[index] = value;
}

const ModeSettings& VornhaleDSP::currentMode() const
{
    return modeTable[(std::size_t) resolveModeIndex (parameterValues[mode])];
}

std::array<juce::SmoothedValue<float>*, knobCount> VornhaleDSP::knobSmoothers()
{
    return { &fieldSmoother, &arcSmoother, &frequencySmoother, &resonanceSmoother, &mixSmoother };
}

void VornhaleDSP::updateCoil (float frequencyValue, float resonanceValue)
{
    const auto& settings = currentMode();
    const double frequencyControl = frequencyValue;
    const double resonanceControl = resonanceValue;

    const double f0 = std::min (lowestCoilFrequencyHz * std::pow (coilFrequencyRise, frequencyControl),
                                highestCoilFrequencyPerHostRate * sampleRate);
    const double q = lowestCoilQ * std::pow (coilQRise, resonanceControl);
    const double k = lowestCoupling + couplingRise * resonanceControl;

    coil.coilFrequency = f0;
    coil.coilQ = q;
    coil.coupling = k;
    coil.hasTertiary = settings.coilCount > 2;

    const double n = settings.secondaryTurnsRatio;
    const double m = settings.tertiaryTurnsRatio;
    coil.secondaryTurnsRatio = n;
    coil.tertiaryTurnsRatio = m;

    // Every loop is tuned by L·C = 1/ω²; the turns ratio trades capacitance for inductance so
    // that the secondary resonates with the primary.
    const double omega = juce::MathConstants<double>::twoPi * f0;
    const double c1 = coil.primaryCapacitance;
    const double l1 = 1.0 / (omega * omega * c1);
    const double c2 = c1 / (n * n);
    const double l2 = l1 * (n * n);

    double omega3 = omega;
    double l3 = l2;
    double c3 = c2;
    if (coil.hasTertiary)
    {
        omega3 = omega * settings.tertiaryTuning;
        l3 = l2 * (m * m);
        c3 = 1.0 / (l3 * (omega3 * omega3));
    }

    // A series RLC of characteristic impedance Z = √(L/C) has Q = Z/R.
    const double z1 = std::sqrt (l1 / c1);
    const double r1 = z1 / q;
    const double r2 = std::sqrt (l2 / c2) / q;
    const double r3 = std::sqrt (l3 / c3) / q;

    const double m12 = k * std::sqrt (l1 * l2);
    const double m23 = coil.hasTertiary ? k * std::sqrt (l2 * l3) : 0.0;

    coil.primaryImpedance = z1;
    coil.gapResistance = gapResistancePerImpedance * z1;
    coil.secondaryLeakConductance = leakPerAdmittance * omega * c2;
    coil.tertiaryLeakConductance = leakPerAdmittance * omega3 * c3;
    coil.secondaryCoronaThreshold = coronaVoltsPerTurn * n;
    coil.tertiaryCoronaThreshold = coronaVoltsPerTurn * n * m;

    // Inverse of the symmetric inductance matrix (L1 M12 0; M12 L2 M23; 0 M23 L3) by cofactors,
    // and of its lower-right block for the open gap.
    const double blockDeterminant = l2 * l3 - m23 * m23;
    const double determinant = l1 * blockDeterminant - m12 * m12 * l3;

    auto& inverse3 = coil.inverseInductance3;
    inverse3[0][0] = blockDeterminant / determinant;
    inverse3[0][1] = -m12 * l3 / determinant;
    inverse3[0][2] = m12 * m23 / determinant;
    inverse3[1][0] = -m12 * l3 / determinant;
    inverse3[1][1] = l1 * l3 / determinant;
    inverse3[1][2] = -l1 * m23 / determinant;
    inverse3[2][0] = m12 * m23 / determinant;
    inverse3[2][1] = -l1 * m23 / determinant;
    inverse3[2][2] = (l1 * l2 - m12 * m12) / determinant;

    auto& inverse2 = coil.inverseInductance2;
    inverse2[0][0] = l3 / blockDeterminant;
    inverse2[0][1] = -m23 / blockDeterminant;
    inverse2[1][0] = -m23 / blockDeterminant;
    inverse2[1][1] = l2 / blockDeterminant;

    coil.primaryInductance = l1;
    coil.secondaryCapacitance = c2;
    coil.secondaryInductance = l2;
    coil.tertiaryCapacitance = c3;
    coil.tertiaryInductance = l3;
    coil.primaryResistance = r1;
    coil.secondaryResistance = r2;
    coil.tertiaryResistance = r3;
    coil.primarySecondaryMutual = m12;
    coil.secondaryTertiaryMutual = m23;
}

void VornhaleDSP::process (juce::AudioBuffer<float>& buffer)
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();

    if (numChannels == 0 || numSamples == 0)
        return;

    const auto smoothers = knobSmoothers();

    // The first block after preparing starts at the controls' values rather than ramping to them.
    if (firstBlock)
    {
        for (size_t slot = 0; slot < smoothers.size(); ++slot)
            smoothers[slot]->setCurrentAndTargetValue (parameterValues[slot]);

        updateCoil (parameterValues[frequency], parameterValues[resonance]);
        firstBlock = false;
    }
    else
    {
        for (size_t slot = 0; slot < smoothers.size(); ++slot)
            smoothers[slot]->setTargetValue (parameterValues[slot]);
    }

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = std::min (blockSize, numSamples - start);
        const std::array<float*, 2> channels { buffer.getWritePointer (0, start),
                                               numChannels == 2 ? buffer.getWritePointer (1, start) : nullptr };
        processChunk (channels, numChannels, length);
    }
}

void VornhaleDSP::processChunk (const std::array<float*, 2>& channels, int numChannels, int numSamples)
{
    const auto& settings = currentMode();

    inputStage (channels, numChannels, numSamples);

    float* const mono = monoBuffer.getWritePointer (0);
    float* const upsampled = oversampling.processSamplesUp (mono, numSamples);
    const int numUpsampled = numSamples * oversamplingFactor;

    coilPass (upsampled, numUpsampled, numSamples, settings);
    oversampling.processSamplesDown (mono, numSamples);

    // The resonators depend on nothing downstream of them, so the bank runs over the whole chunk
    // before the rotary stage.
    if (settings.resonatorsEnabled)
        resonators.processBlock (mono, fieldBuffer.data(), numSamples);

    for (int start = 0; start < numSamples; start += rotaryTile)
    {
        const int length = std::min (rotaryTile, numSamples - start);
        float wetLeft[rotaryTile], wetRight[rotaryTile];

        rotaryStage (mono + start, fieldBuffer.data() + start, wetLeft, wetRight, length);
        mixStage (channels, numChannels, start, wetLeft, wetRight, length);
    }
}

// The knobs' ramps at host sample i.
inline void VornhaleDSP::smoothControlsAt (int i)
{
    arcBuffer[(std::size_t) i] = arcSmoother.getNextValue();
    fieldBuffer[(std::size_t) i] = fieldSmoother.getNextValue();
    frequencyBuffer[(std::size_t) i] = frequencySmoother.getNextValue();
    resonanceBuffer[(std::size_t) i] = resonanceSmoother.getNextValue();
    mixBuffer[(std::size_t) i] = mixSmoother.getNextValue();
}

// The input cleaned of non-finite samples, delayed by the latency for the mix, and summed to mono
// through the 60 Hz high-pass; and the knobs' ramps, which advance in the same loop, where their
// steps fill the time that the high-pass's recursion leaves the processor.
void VornhaleDSP::inputStage (const std::array<float*, 2>& channels, int numChannels, int numSamples)
{
    float* const mono = monoBuffer.getWritePointer (0);
    const float channelScale = 1.0f / (float) numChannels;
    // In a local, the filter's state stays in registers across the buffers' stores.
    StateVariableFilter highPass = inputHighPass;

    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            // A non-finite sample from upstream would live on in the filters, the oversampler
            // and the dry line long after it passed; it enters the pedal as silence instead.
            const float input = channels[(std::size_t) channel][i];
            const float x = std::isfinite (input) ? input : 0.0f;
            auto& line = dryLines[channel];
            line.write (x);
            delayedDry[channel][(std::size_t) i] = line.read ((float) (latencySamples + 1));
            sum += x;
        }

        mono[i] = highPass.processHighPass (sum * channelScale);
        smoothControlsAt (i);
    }

    inputHighPass = highPass;
}

// The circuit at four times the host rate, one Runge-Kutta step per sample, its voltages driven
// into the saturation with crackle while the gap conducts, then voiced: the saturated coil's band,
// 9 kHz low-pass and 25 Hz high-pass at the oversampled rate.
//
// The three run staggered, for speed. Each run of steps between two refreshes leaves the drive in
// the buffer and saturates it as one run, two samples at a time; the next run's steps voice those
// samples as they go, one per step, since the band limits' recursions and the circuit's are
// independent and the processor overlaps them within one loop (the circuit's loop is too long for
// it to overlap a step with a saturation, so those stay apart). The last run is voiced after the
// loop. Every sample goes through the same operations as it would one stage after another.
void VornhaleDSP::coilPass (float* upsampled, int numUpsampled, int numSamples, const ModeSettings& settings)
{
    const bool threeCoils = settings.coilCount > 2;
    const int outputNode = threeCoils ? 4 : 2; // V3 or V2 in the coil's state
    // Voltage step-up from the primary to the output node.
    const double voltageRatio = settings.secondaryTurnsRatio * (threeCoils ? settings.tertiaryTurnsRatio : 1.0);
    const double dt = 1.0 / (oversamplingFactor * sampleRate);

    // The crackle's state and the band limits' states live in locals over the loop: the stores to
    // the float buffer could otherwise alias them and force them through memory every sample.
    float activity = sparkActivity;
    std::uint32_t noise = noiseState;
    StateVariableFilter lowPass = coilLowPass;
    StateVariableFilter highPass = coilHighPass;
    int voiced = 0; // samples band-limited so far, all from runs already saturated

    for (int refreshStart = 0; refreshStart < numUpsampled; refreshStart += coilRefreshInterval)
    {
        const int refreshIndex = std::min (refreshStart / oversamplingFactor, numSamples - 1);
        updateCoil (frequencyBuffer[(std::size_t) refreshIndex], resonanceBuffer[(std::size_t) refreshIndex]);
        coil.breakdownVoltage = paschenBreakdownVoltage (arcBuffer[(std::size_t) refreshIndex]);

        // The drive's normalisation by the breakdown voltage, which only changes here.
        const double breakdown = coil.breakdownVoltage;
        const double outputScale = 1.0 / (std::clamp (breakdown, lowestOutputNormalisingVolts, highestOutputNormalisingVolts) * voltageRatio);
        const double primaryScale = 1.0 / std::max (fullScaleVolts * std::pow (std::min (breakdown, referenceBreakdownVolts) / referenceBreakdownVolts,
                                                                               primaryNormalisingExponent),
                                                    lowestPrimaryNormalisingVolts);

        CoilStepper stepper (coil, dt);
        const int refreshEnd = std::min (refreshStart + coilRefreshInterval, numUpsampled);

        for (int j = refreshStart; j < refreshEnd; ++j)
        {
            const int hostIndex = std::min (j / oversamplingFactor, numSamples - 1);

            stepper.step (coil, fullScaleVolts * (double) upsampled[j]);

            if (! std::isfinite (coil.state[0]) || std::abs (coil.state[0]) > runawayVolts)
            {
                std::fill (std::begin (coil.state), std::end (coil.state), 0.0);
                coil.gapConducting = false;
            }

            activity += ((coil.gapConducting ? 1.0f : 0.0f) - activity) * sparkActivityFollow;
            const float crackle = nextCrackle (noise);

            const float drive = (driveRise * resonanceBuffer[(std::size_t) hostIndex] + driveBase) * settings.driveGain;
            const double driven = (double) drive * outputNodeWeight * coil.state[outputNode] * outputScale
                                  + primaryVoltageWeight * coil.state[0] * primaryScale;

            upsampled[j] = (float) driven + crackle * (crackleLevel * activity);

            if (voiced < refreshStart)
            {
                upsampled[voiced] = highPass.processHighPass (lowPass.processLowPass (upsampled[voiced]));
                ++voiced;
            }
        }

        saturateInPlace (upsampled + refreshStart, refreshEnd - refreshStart);
    }

    for (; voiced < numUpsampled; ++voiced)
        upsampled[voiced] = highPass.processHighPass (lowPass.processLowPass (upsampled[voiced]));

    sparkActivity = activity;
    noiseState = noise;
    coilLowPass = lowPass;
    coilHighPass = highPass;
}

// The rotary stage over a tile, its outputs saturated as one run.
void VornhaleDSP::rotaryStage (const float* wet, const float* field, float* left, float* right, int numSamples)
{
    rotaryPickups (wet, field, left, right, numSamples);
    saturateInPlace (left, numSamples);
    saturateInPlace (right, numSamples);
}

// Equal-power crossfade of the latency-aligned dry signal and the wet pair: the dry and wet gains
// are the cosine and sine of one angle. A mono output takes the pair's sum.
void VornhaleDSP::mixStage (const std::array<float*, 2>& channels, int numChannels, int start,
                            const float* left, const float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const int j = start + i;
        const float angle = mixBuffer[(std::size_t) j] * juce::MathConstants<float>::halfPi;
        const float dryGain = std::cos (angle);
        const float wetGain = std::sin (angle);

        if (numChannels == 2)
        {
            channels[0][j] = dryGain * delayedDry[0][(std::size_t) j] + wetGain * left[i];
            channels[1][j] = dryGain * delayedDry[1][(std::size_t) j] + wetGain * right[i];
        }
        else
        {
            channels[0][j] = dryGain * delayedDry[0][(std::size_t) j] + wetGain * monoWetGain * (left[i] + right[i]);
        }
    }
}

std::pair<float, float> VornhaleDSP::processRotary (float x, float field)
{
    float left, right;
    rotaryStage (&x, &field, &left, &right, 1);
    return { left, right };
}

void VornhaleDSP::rotaryPickups (const float* x, const float* field, float* left, float* right, int numSamples)
{
    jassert (numSamples <= rotaryTile);

    const auto& settings = currentMode();
    const double dt = 1.0 / sampleRate;

    // The coil frequency moves only at the coil's control refreshes, which all come before the
    // rotary stage, so the power is recomputed only when it or the mode has changed.
    if (coil.coilFrequency != syncSourceFrequency || &settings != syncSourceMode)
    {
        syncFrequency = settings.syncBaseFrequency * std::pow (coil.coilFrequency / syncReferenceHz, settings.syncExponent);
        syncSourceFrequency = coil.coilFrequency;
        syncSourceMode = &settings;
    }

    // The crossover into the two elements' bands, and the rotors' angles. The rotors, the filter
    // and the targets are copied into locals over the loop, so that what depends on the targets
    // alone is worked out once and the states stay in registers.
    float lows[rotaryTile], highs[rotaryTile];
    double phases[2][rotaryTile];
    StateVariableFilter crossover = crossoverLowPass;
    Rotor treble = trebleRotor, bass = bassRotor;
    const double trebleTarget = syncFrequency;
    const double bassTarget = bassRotorSpeedRatio * syncFrequency;

    for (int j = 0; j < numSamples; ++j)
    {
        lows[j] = crossover.processLowPass (x[j]);
        highs[j] = x[j] - lows[j];

        treble.update (trebleTarget, dt);
        bass.update (bassTarget, dt);
        phases[0][j] = treble.phase;
        phases[1][j] = bass.phase;
    }

    crossoverLowPass = crossover;
    trebleRotor = treble;
    bassRotor = bass;

    struct Element
    {
        double orbitRadius;   // metres per unit of depth
        double patternFloor;  // level toward the back of the element
        double patternAmount; // per unit of depth
    };

    static constexpr Element elements[] = { { .orbitRadius = 0.17, .patternFloor = 0.3, .patternAmount = 1.0 },
                                            { .orbitRadius = 0.15, .patternFloor = 0.5, .patternAmount = 0.5 } };

    // Pickups one metre from the axis, 40° either side of the x axis.
    constexpr double pickupAngle = 0.6981317;
    constexpr double speedOfSound = 343.2; // m/s
    const double pickupX = std::cos (pickupAngle);
    const double pickupY[2] = { -std::sin (pickupAngle), std::sin (pickupAngle) };
    const double baseDelay = rotaryBaseDelay;

    // Where each pickup hears each element, indexed by element, then pickup.
    float delays[2][2][rotaryTile], gains[2][2][rotaryTile];

    for (std::size_t element = 0; element < 2; ++element)
    {
        const auto& geometry = elements[element];

        for (int j = 0; j < numSamples; ++j)
        {
            const double depth = (double) field[j] * settings.rotorDepthScale;
            const double radius = geometry.orbitRadius * depth;
            const double amount = geometry.patternAmount * depth;

            // Each element's angle serves both pickups.
            const auto [sinTheta, cosTheta] = sineCosineOfTurns (phases[element][j]);

            for (std::size_t channel = 0; channel < 2; ++channel)
            {
                const double dx = pickupX - radius * sinTheta;
                const double dy = pickupY[channel] - radius * cosTheta;
                const double distance = std::sqrt (dx * dx + dy * dy);

                // The element radiates outwards; the pickup hears it louder from the front.
                const double facing = (dx * sinTheta + dy * cosTheta) / distance;
                const double pattern = geometry.patternFloor + (1.0 - geometry.patternFloor) * (1.0 + facing) / 2.0;
                gains[element][channel][j] = (float) ((1.0 / distance) * (1.0 + amount * (pattern - 1.0)));

                // Travel time beyond the one-metre rest distance is the Doppler delay.
                delays[element][channel][j] = (float) ((distance - 1.0) / speedOfSound * sampleRate + baseDelay);
            }
        }
    }

    // The two rings are written in step, so each sample's four reads (each element as each pickup
    // hears it) run together.
    const std::array<const RotorRing*, 4> rings = { &trebleRing, &bassRing, &trebleRing, &bassRing };
    float* const outputs[2] = { left, right };

    for (int j = 0; j < numSamples; ++j)
    {
        trebleRing.write (highs[j]);
        bassRing.write (lows[j]);

        const auto heard = RotorRing::readFour (rings, { delays[0][0][j], delays[1][0][j], delays[0][1][j], delays[1][1][j] });

        for (std::size_t channel = 0; channel < 2; ++channel)
        {
            float sum = 0.0f;
            for (std::size_t element = 0; element < 2; ++element)
                sum += heard[2 * channel + element] * gains[element][channel][j];

            outputs[channel][j] = pickupDrive * sum;
        }
    }
}
