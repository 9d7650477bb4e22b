#include "VornhaleDSP.h"

#include "products/vornhale/Saturation.h"
#include "products/vornhale/TurnTrigonometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace
{
constexpr int oversamplingStages = 2; // two cascaded 2x stages: 4x
constexpr int oversamplingFactor = 1 << oversamplingStages;

constexpr double inputHighPassHz = 60.0;
constexpr double crossoverHz = 800.0;
constexpr double coilLowPassHz = 9000.0;
constexpr double coilHighPassHz = 25.0;

constexpr int rotorRingSize = 2048;

// Ramp lengths in seconds of the five knob smoothers, by parameter slot.
constexpr double smootherRampSeconds[5] = { 0.05, 0.03, 0.04, 0.05, 0.03 };

// Extra samples on the dry lines beyond the latency they delay by.
constexpr int dryLineMargin = 8;

// The coil's tuning at the bottom of the frequency knob and its rise to the top; its quality at
// the bottom of the resonance knob and its rise to the top.
constexpr double lowestCoilFrequencyHz = 120.0;
constexpr double coilFrequencyRise = 33.0;
constexpr double lowestCoilQ = 2.0;
constexpr double coilQRise = 30.0;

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

void prepareFilter (juce::dsp::StateVariableTPTFilter<float>& filter,
                    const juce::dsp::ProcessSpec& spec,
                    juce::dsp::StateVariableTPTFilterType type,
                    double cutoffHz)
{
    filter.prepare (spec);
    filter.reset();
    filter.setType (type);
    filter.setCutoffFrequency ((float) cutoffHz);
}
} // namespace

VornhaleDSP::VornhaleDSP()
    : oversampling (1, (std::size_t) oversamplingStages,
                    juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
{
}

VornhaleDSP::~VornhaleDSP() = default;

void VornhaleDSP::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = std::max (16, maxBlockSize);

    using FilterType = juce::dsp::StateVariableTPTFilterType;

    const juce::dsp::ProcessSpec baseSpec { sampleRate, (juce::uint32) blockSize, 1 };
    prepareFilter (inputHighPass, baseSpec, FilterType::highpass, inputHighPassHz);
    prepareFilter (crossoverLowPass, baseSpec, FilterType::lowpass, crossoverHz);

    const juce::dsp::ProcessSpec oversampledSpec { sampleRate * oversamplingFactor,
                                                   (juce::uint32) (blockSize * oversamplingFactor), 1 };
    prepareFilter (coilLowPass, oversampledSpec, FilterType::lowpass, coilLowPassHz);
    prepareFilter (coilHighPass, oversampledSpec, FilterType::highpass, coilHighPassHz);

    oversampling.initProcessing ((std::size_t) blockSize);

    // The rotors' orbit swings their distance to the pickups by up to ±0.17 m, about ±0.5 ms;
    // 0.7 ms plus the interpolator's reach keeps every read behind the write.
    rotaryBaseDelay = juce::roundToInt (sampleRate * 0.0007) + 3;
    latencySamples = getLatencySamples();

    resonators.prepare (sampleRate);

    trebleDelay.reset (rotorRingSize);
    bassDelay.reset (rotorRingSize);

    monoBuffer.setSize (1, blockSize, false, true, false);

    dryDelayLeft.assign ((std::size_t) (latencySamples + dryLineMargin), 0.0f);
    dryDelayRight.assign ((std::size_t) (latencySamples + dryLineMargin), 0.0f);

    for (auto* buffer : { &delayedDry[0], &delayedDry[1], &arcBuffer, &fieldBuffer,
                          &frequencyBuffer, &resonanceBuffer, &mixBuffer })
        buffer->assign ((std::size_t) blockSize, 0.0f);

    const auto smoothers = smoothersBySlot();
    for (size_t slot = 0; slot < smoothers.size(); ++slot)
        smoothers[slot]->reset (sampleRate, smootherRampSeconds[slot]);

    reset();
}

void VornhaleDSP::reset()
{
    for (auto* filter : { &inputHighPass, &crossoverLowPass, &coilLowPass, &coilHighPass })
        filter->reset();

    oversampling.reset();

    // The gap stays open until the signal path's first control refresh sets a breakdown voltage.
    std::fill (std::begin (coil.state), std::end (coil.state), 0.0);
    coil.gapConducting = false;
    coil.breakdownVoltage = 1e9;
    noiseState = 22222;
    sparkActivity = 0.0f;

    updateCoil (parameterValues[2], parameterValues[3]);

    resonators.clear();

    trebleRotor = Rotor { 0.0, 0.0, 0.5, 0.25, 0.05, 0.0 };
    bassRotor = Rotor { 0.0, 0.0, 1.8, 0.25, 0.05, 0.0 };

    trebleDelay.clear();
    bassDelay.clear();

    syncFrequency = 1.0;
    syncSourceFrequency = 0.0;
    syncSourceMode = nullptr;

    std::fill (dryDelayLeft.begin(), dryDelayLeft.end(), 0.0f);
    std::fill (dryDelayRight.begin(), dryDelayRight.end(), 0.0f);
    dryWritePos = 0;

    firstBlock = true;
}

int VornhaleDSP::getLatencySamples() const
{
    return juce::roundToInt (oversampling.getLatencyInSamples()) + rotaryBaseDelay;
}

double VornhaleDSP::getTailSeconds() const
{
    double longest = 0.0;
    for (std::size_t mode = 0; mode < modeTable.size(); ++mode)
        longest = std::max (longest, getTailSecondsInMode ((int) mode));
    return longest;
}

double VornhaleDSP::getTailSecondsInMode (int modeIndex) const
{
    const auto& mode = modeTable[(std::size_t) resolveModeIndex ((float) modeIndex)];
    const double depthNepers = tailDepthDecibels / 20.0 * std::log (10.0);

    // Each loop of the coil rings at its own resonance ω with the quality Q of the resonance knob,
    // its amplitude falling at ω/2Q nepers a second: the slowest is the lowest-tuned loop with
    // the knobs at the bottom of the frequency range and the top of the resonance range. The
    // gap, when it fires, and the corona leaks only take energy out faster.
    const double lowestLoopHz = lowestCoilFrequencyHz * (mode.coilCount > 2 ? std::min (1.0, mode.tertiaryTuning) : 1.0);
    const double highestQ = lowestCoilQ * coilQRise;
    const double coilRate = juce::MathConstants<double>::twoPi * lowestLoopHz / (2.0 * highestQ);

    // A comb of quality Q loses π/Q nepers a period, π·f/Q a second; the damping inside its loop
    // only adds to that. The resonators hear the coil's ring, so the two decays run in series.
    double resonatorRate = 0.0;
    if (mode.resonatorsEnabled)
    {
        resonatorRate = std::numeric_limits<double>::max();
        for (std::size_t k = 0; k < resonatorFrequencies.size(); ++k)
            resonatorRate = std::min (resonatorRate, juce::MathConstants<double>::pi * resonatorFrequencies[k] / resonatorQ[k]);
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
    return modeTable[(std::size_t) resolveModeIndex (parameterValues[5])];
}

std::array<juce::SmoothedValue<float>*, 5> VornhaleDSP::smoothersBySlot()
{
    return { &fieldSmoother, &arcSmoother, &frequencySmoother, &resonanceSmoother, &mixSmoother };
}

void VornhaleDSP::updateCoil (float frequency, float resonance)
{
    const auto& mode = currentMode();
    const double frequencyControl = frequency;
    const double resonanceControl = resonance;

    // 120 Hz to 3960 Hz over the knob, kept well below the oversampled Nyquist rate.
    const double f0 = std::min (lowestCoilFrequencyHz * std::pow (coilFrequencyRise, frequencyControl), 0.2 * sampleRate);
    const double q = lowestCoilQ * std::pow (coilQRise, resonanceControl);
    const double k = 0.12 + 0.28 * resonanceControl;

    coil.coilFrequency = f0;
    coil.coilQ = q;
    coil.coupling = k;
    coil.hasTertiary = mode.coilCount > 2;

    const double n = mode.secondaryTurnsRatio;
    const double m = mode.tertiaryTurnsRatio;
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
        omega3 = omega * mode.tertiaryTuning;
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
    coil.gapResistance = 0.08 * z1;
    coil.secondaryLeakConductance = 0.7 * omega * c2;
    coil.tertiaryLeakConductance = 0.7 * omega3 * c3;
    coil.secondaryCoronaThreshold = 10000.0 * n;
    coil.tertiaryCoronaThreshold = 10000.0 * n * m;

    // Inverse of the symmetric inductance matrix (L1 M12 0; M12 L2 M23; 0 M23 L3) by cofactors,
    // and of its lower-right block for the open gap.
    const double d = l2 * l3 - m23 * m23;
    const double det = l1 * d - m12 * m12 * l3;

    auto& n3 = coil.inverseInductance3;
    n3[0][0] = d / det;
    n3[0][1] = -m12 * l3 / det;
    n3[0][2] = m12 * m23 / det;
    n3[1][0] = -m12 * l3 / det;
    n3[1][1] = l1 * l3 / det;
    n3[1][2] = -l1 * m23 / det;
    n3[2][0] = m12 * m23 / det;
    n3[2][1] = -l1 * m23 / det;
    n3[2][2] = (l1 * l2 - m12 * m12) / det;

    auto& n2 = coil.inverseInductance2;
    n2[0][0] = l3 / d;
    n2[0][1] = -m23 / d;
    n2[1][0] = -m23 / d;
    n2[1][1] = l2 / d;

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

    const auto smoothers = smoothersBySlot();

    if (firstBlock)
    {
        for (size_t slot = 0; slot < smoothers.size(); ++slot)
            smoothers[slot]->setCurrentAndTargetValue (parameterValues[slot]);

        updateCoil (parameterValues[2], parameterValues[3]);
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
    const auto& mode = currentMode();
    const bool threeCoils = mode.coilCount > 2;
    const int outputNode = threeCoils ? 4 : 2; // V3 or V2 in the coil's state
    // Voltage step-up from the primary to the output node.
    const double voltageRatio = mode.secondaryTurnsRatio * (threeCoils ? mode.tertiaryTurnsRatio : 1.0);

    // Input pass, host rate.
    const int dryLength = (int) dryDelayLeft.size();
    std::vector<float>* const dryLines[2] = { &dryDelayLeft, &dryDelayRight };
    float* const mono = monoBuffer.getWritePointer (0);
    const float channelScale = 1.0f / (float) numChannels;

    for (int j = 0; j < numSamples; ++j)
    {
        arcBuffer[(std::size_t) j] = arcSmoother.getNextValue();
        fieldBuffer[(std::size_t) j] = fieldSmoother.getNextValue();
        frequencyBuffer[(std::size_t) j] = frequencySmoother.getNextValue();
        resonanceBuffer[(std::size_t) j] = resonanceSmoother.getNextValue();
        mixBuffer[(std::size_t) j] = mixSmoother.getNextValue();

        float sum = 0.0f;
        for (int c = 0; c < numChannels; ++c)
        {
            // A non-finite sample from upstream would live on in the filters, the oversampler
            // and the dry line long after it passed; it enters the pedal as silence instead.
            const float input = channels[(std::size_t) c][j];
            const float x = std::isfinite (input) ? input : 0.0f;
            auto& line = *dryLines[c];
            line[(std::size_t) dryWritePos] = x;
            // The read trails the write by the latency; the line is longer than the latency, so
            // one wrap brings the index back into it.
            int readPos = dryWritePos - latencySamples;
            if (readPos < 0)
                readPos += dryLength;
            delayedDry[c][(std::size_t) j] = line[(std::size_t) readPos];
            sum += x;
        }

        if (++dryWritePos == dryLength)
            dryWritePos = 0;

        mono[j] = inputHighPass.processSample (0, sum * channelScale);
    }

    // Coil pass, four times the host rate.
    float* monoChannels[] = { mono };
    juce::dsp::AudioBlock<float> monoBlock (monoChannels, 1, (std::size_t) numSamples);
    auto upBlock = oversampling.processSamplesUp (monoBlock);
    float* const up = upBlock.getChannelPointer (0);

    const int upCount = numSamples * oversamplingFactor;
    const double dt = 1.0 / (oversamplingFactor * sampleRate);

    // Local copies of the crackle's state, which the stores to up[] would otherwise force
    // through memory on every sample.
    float activity = sparkActivity;
    std::uint32_t noise = noiseState;

    // Coefficients follow the controls every 64 oversampled samples, which keeps the powers,
    // logarithms and roots of the mapping off the per-sample path.
    constexpr int refreshInterval = 64;

    for (int refreshStart = 0; refreshStart < upCount; refreshStart += refreshInterval)
    {
        const int refreshIndex = std::min (refreshStart / oversamplingFactor, numSamples - 1);
        updateCoil (frequencyBuffer[(std::size_t) refreshIndex], resonanceBuffer[(std::size_t) refreshIndex]);
        coil.breakdownVoltage = paschenBreakdownVoltage (arcBuffer[(std::size_t) refreshIndex]);

        // The drive's normalisation by the breakdown voltage, which only changes here, kept as
        // reciprocals so that the per-sample path multiplies.
        const double vb = coil.breakdownVoltage;
        const double outputScale = 1.0 / (std::clamp (vb, 800.0, 12000.0) * voltageRatio);
        const double primaryScale = 1.0 / std::max (30000.0 * std::pow (std::min (vb, 36000.0) / 36000.0, 0.7), 2000.0);

        const CoilStepper stepper (coil, dt);
        const int refreshEnd = std::min (refreshStart + refreshInterval, upCount);

        for (int j = refreshStart; j < refreshEnd; ++j)
        {
            const int k = std::min (j / oversamplingFactor, numSamples - 1);

            // Full-scale audio charges the primary to 30 kV.
            stepper.step (coil, 30000.0 * (double) up[j]);

            const double runawayLimit = 1e9;
            if (! std::isfinite (coil.state[0]) || std::abs (coil.state[0]) > runawayLimit)
            {
                std::fill (std::begin (coil.state), std::end (coil.state), 0.0);
                coil.gapConducting = false;
            }

            activity += ((coil.gapConducting ? 1.0f : 0.0f) - activity) * 0.002f;

            // xorshift32: cheap, allocation-free white noise for the crackle.
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const float crackle = (float) (noise & 0xffffu) * (1.0f / 32768.0f) - 1.0f;

            const float drive = (1.6f * resonanceBuffer[(std::size_t) k] + 0.9f) * mode.driveGain;
            const double driven = (double) drive * 0.9 * coil.state[outputNode] * outputScale
                                  + 0.55 * coil.state[0] * primaryScale;

            // The saturation runs here, beside the circuit's long recursion, which leaves the
            // processor idle enough to absorb it.
            up[j] = saturate ((float) driven + crackle * (0.03f * activity));
        }
    }

    sparkActivity = activity;
    noiseState = noise;

    // The band limits run as a loop of their own: their out-of-line calls would otherwise force
    // the circuit's values out of registers on every step.
    for (int j = 0; j < upCount; ++j)
        up[j] = coilHighPass.processSample (0, coilLowPass.processSample (0, up[j]));

    oversampling.processSamplesDown (monoBlock);

    // Output pass, host rate. The resonators depend on nothing downstream of them, so the bank
    // runs over the whole chunk before the rotary stage.
    if (mode.resonatorsEnabled)
        resonators.processBlock (mono, fieldBuffer.data(), numSamples);

    // The rotary stage runs in tiles, its outputs saturated in batches (see saturateInPlace).
    for (int start = 0; start < numSamples; start += rotaryTile)
    {
        const int length = std::min (rotaryTile, numSamples - start);
        float wetLeft[rotaryTile], wetRight[rotaryTile];

        rotaryPickups (mono + start, fieldBuffer.data() + start, wetLeft, wetRight, length);

        saturateInPlace (wetLeft, length);
        saturateInPlace (wetRight, length);

        for (int i = 0; i < length; ++i)
        {
            const int j = start + i;
            const float mix = mixBuffer[(std::size_t) j];

            // Equal-power crossfade: the dry and wet gains are the cosine and sine of one angle.
            const float angle = mix * juce::MathConstants<float>::halfPi;
            const float dryGain = std::cos (angle);
            const float wetGain = std::sin (angle);

            if (numChannels == 2)
            {
                channels[0][j] = dryGain * delayedDry[0][(std::size_t) j] + wetGain * wetLeft[i];
                channels[1][j] = dryGain * delayedDry[1][(std::size_t) j] + wetGain * wetRight[i];
            }
            else
            {
                channels[0][j] = dryGain * delayedDry[0][(std::size_t) j] + wetGain * 0.7071f * (wetLeft[i] + wetRight[i]);
            }
        }
    }
}

std::pair<float, float> VornhaleDSP::processRotary (float x, float field)
{
    float left, right;
    rotaryPickups (&x, &field, &left, &right, 1);
    return { saturate (left), saturate (right) };
}

void VornhaleDSP::rotaryPickups (const float* x, const float* field, float* left, float* right, int numSamples)
{
    jassert (numSamples <= rotaryTile);

    const auto& mode = currentMode();
    const double dt = 1.0 / sampleRate;

    // The coil frequency moves only at the coil's control refreshes, which all come before the
    // rotary stage, so the power is recomputed only when it or the mode has changed.
    if (coil.coilFrequency != syncSourceFrequency || &mode != syncSourceMode)
    {
        syncFrequency = mode.syncBaseFrequency * std::pow (coil.coilFrequency / 800.0, mode.syncExponent);
        syncSourceFrequency = coil.coilFrequency;
        syncSourceMode = &mode;
    }

    // The band split and the two rotors are three independent recursions: in one loop the
    // processor overlaps them.
    float lows[rotaryTile], highs[rotaryTile];
    double phases[2][rotaryTile];
    for (int j = 0; j < numSamples; ++j)
    {
        lows[j] = crossoverLowPass.processSample (0, x[j]);
        highs[j] = x[j] - lows[j];

        // The bass element runs a little below synchronism, so the two bands drift against each other.
        trebleRotor.update (syncFrequency, dt);
        bassRotor.update (0.86 * syncFrequency, dt);
        phases[0][j] = trebleRotor.phase;
        phases[1][j] = bassRotor.phase;
    }

    struct Element
    {
        double orbitRadius;   // metres per unit of depth
        double patternFloor;  // level toward the back of the element
        double patternAmount; // per unit of depth
    };

    static constexpr Element elements[] = { { 0.17, 0.3, 1.0 }, { 0.15, 0.5, 0.5 } };

    // Pickups one metre from the axis, 40° either side of the x axis.
    constexpr double pickupAngle = 0.6981317;
    constexpr double speedOfSound = 343.2; // m/s
    const double pickupX = std::cos (pickupAngle);
    const double pickupY[2] = { -std::sin (pickupAngle), std::sin (pickupAngle) };
    const double baseDelay = rotaryBaseDelay;

    // Where each pickup hears each element: the samples do not depend on one another here, so
    // this loop runs in vector registers. Indexed by element, then pickup.
    float delays[2][2][rotaryTile], gains[2][2][rotaryTile];

    for (std::size_t e = 0; e < 2; ++e)
    {
        const auto& element = elements[e];

        for (int j = 0; j < numSamples; ++j)
        {
            const double depth = (double) field[j] * mode.rotorDepthScale;
            const double radius = element.orbitRadius * depth;
            const double amount = element.patternAmount * depth;

            // Each element's angle serves both pickups.
            const auto [sinTheta, cosTheta] = sineCosineOfTurns (phases[e][j]);

            for (std::size_t channel = 0; channel < 2; ++channel)
            {
                const double dx = pickupX - radius * sinTheta;
                const double dy = pickupY[channel] - radius * cosTheta;
                const double dist = std::sqrt (dx * dx + dy * dy);

                // The element radiates outwards; the pickup hears it louder from the front.
                const double facing = (dx * sinTheta + dy * cosTheta) / dist;
                const double pattern = element.patternFloor + (1.0 - element.patternFloor) * (1.0 + facing) / 2.0;
                gains[e][channel][j] = (float) ((1.0 / dist) * (1.0 + amount * (pattern - 1.0)));

                // Travel time beyond the one-metre rest distance is the Doppler delay.
                delays[e][channel][j] = (float) ((dist - 1.0) / speedOfSound * sampleRate + baseDelay);
            }
        }
    }

    RingDelay* const rings[2] = { &trebleDelay, &bassDelay };
    float* const outputs[2] = { left, right };

    for (int j = 0; j < numSamples; ++j)
    {
        trebleDelay.write (highs[j]);
        bassDelay.write (lows[j]);

        for (std::size_t channel = 0; channel < 2; ++channel)
        {
            float sum = 0.0f;
            for (std::size_t e = 0; e < 2; ++e)
                sum += rings[e]->read (delays[e][channel][j]) * gains[e][channel][j];

            outputs[channel][j] = 1.35f * sum;
        }
    }
}
