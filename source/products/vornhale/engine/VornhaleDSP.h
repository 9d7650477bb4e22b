#pragma once

#include "pedal/dsp/DelayLine.h"
#include "pedal/dsp/HalfBandOversampler.h"
#include "pedal/plugin/PedalDSP.h"
#include "pedal/dsp/StateVariableFilter.h"
#include "products/vornhale/model/CoilCircuit.h"
#include "products/vornhale/model/ModeSettings.h"
#include "products/vornhale/model/ResonatorBank.h"
#include "products/vornhale/model/Rotor.h"
#include "products/vornhale/VornhaleParameters.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// The Vornhale effect: the input charges a simulated spark-gap coil at four times the host rate,
// the coil's voltages are saturated with spark crackle, Schumann resonators ring in the
// Wardenclyffe mode, and a two-rotor Doppler stage makes a moving stereo pair that is mixed with
// the latency-aligned dry signal.
class VornhaleDSP : public PedalDSP
{
public:
    VornhaleDSP();
    ~VornhaleDSP() override;

    void prepare (double newSampleRate, int maxBlockSize) override;
    void setParameter (int index, float value) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    int getLatencySamples() const override;
    void reset() override;

    // The longest tail over the modes (getTailSecondsInMode), whatever the knobs.
    double getTailSeconds() const override;

    // How long the effect can sound on after its input stops in one mode, for any knob setting:
    // the decay of its slowest resonance to 90 dB below the output's peak, plus the latency.
    double getTailSecondsInMode (int modeIndex) const;

    // The rotary stage alone, for one host-rate sample: the mono wet sample and the smoothed field
    // value in, the saturated left/right pair out.
    std::pair<float, float> processRotary (float x, float field);

    // The model's parts as the engine has tuned them and as they run.
    const CoilCircuit& getCoil() const noexcept { return coil; }
    const ResonatorBank& getResonators() const noexcept { return resonators; }
    const Rotor& getTrebleRotor() const noexcept { return trebleRotor; }
    const Rotor& getBassRotor() const noexcept { return bassRotor; }
    double getSynchronousFrequency() const noexcept { return syncFrequency; }

    // How much of the time the gap has lately conducted (0..1), which sets the crackle's level.
    float getSparkActivity() const noexcept { return sparkActivity; }

private:
    using DryLine = DelayLine<DelayInterpolation::none>;
    using RotorRing = DelayLine<DelayInterpolation::catmullRom>;

    // Longest run of host samples the rotary stage and the mix take at a time.
    static constexpr int rotaryTile = 64;

    const ModeSettings& currentMode() const;
    std::array<juce::SmoothedValue<float>*, VornhaleParameter::knobCount> knobSmoothers();

    // Retunes the coil's inductances, capacitances, resistances, coupling and corona thresholds
    // for a frequency and resonance (0..1) in the current mode.
    void updateCoil (float frequency, float resonance);

    // The signal path over at most blockSize samples, stage by stage; channels[1] is null for a
    // mono buffer.
    void processChunk (const std::array<float*, 2>& channels, int numChannels, int numSamples);
    void smoothControlsAt (int i);
    void inputStage (const std::array<float*, 2>& channels, int numChannels, int numSamples);
    void coilPass (float* upsampled, int numUpsampled, int numSamples, const ModeSettings& mode);
    void rotaryStage (const float* wet, const float* field, float* left, float* right, int numSamples);
    void mixStage (const std::array<float*, 2>& channels, int numChannels, int start, const float* left, const float* right, int numSamples);

    // The rotary stage up to its saturation: the two pickups' sums, scaled to drive it.
    void rotaryPickups (const float* x, const float* field, float* left, float* right, int numSamples);

    // The state, in the order it is built.
    double sampleRate = 44100.0;
    int blockSize = 512;
    int latencySamples = 0;
    int rotaryBaseDelay = 30;
    HalfBandOversampler oversampling;
    StateVariableFilter inputHighPass;
    StateVariableFilter coilLowPass;
    StateVariableFilter coilHighPass;
    StateVariableFilter crossoverLowPass;
    CoilCircuit coil;
    std::uint32_t noiseState = 22222;
    float sparkActivity = 0.0f;
    ResonatorBank resonators;
    Rotor trebleRotor;
    Rotor bassRotor;
    RotorRing trebleRing;
    RotorRing bassRing;
    double syncFrequency = 1.0;
    juce::AudioBuffer<float> monoBuffer;
    DryLine dryLines[2];
    std::vector<float> delayedDry[2];
    std::vector<float> arcBuffer;
    std::vector<float> fieldBuffer;
    std::vector<float> frequencyBuffer;
    std::vector<float> resonanceBuffer;
    std::vector<float> mixBuffer;
    juce::SmoothedValue<float> fieldSmoother;
    juce::SmoothedValue<float> arcSmoother;
    juce::SmoothedValue<float> frequencySmoother;
    juce::SmoothedValue<float> resonanceSmoother;
    juce::SmoothedValue<float> mixSmoother;
    float parameterValues[VornhaleParameter::count] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 1.0f };
    bool firstBlock = true;

    // What syncFrequency was last computed from; it is recomputed only when one of them changes.
    double syncSourceFrequency = 0.0;
    const ModeSettings* syncSourceMode = nullptr;

    JUCE_DECLARE_NON_COPYABLE (VornhaleDSP)
};
