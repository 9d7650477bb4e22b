#pragma once

#include "framework/PedalDSP.h"
#include "products/vornhale/CoilCircuit.h"
#include "products/vornhale/ModeSettings.h"
#include "products/vornhale/ResonatorBank.h"
#include "products/vornhale/RingDelay.h"
#include "products/vornhale/Rotor.h"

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

    // Retunes the coil's inductances, capacitances, resistances, coupling and corona thresholds
    // for a frequency and resonance (0..1) in the current mode.
    void updateCoil (float frequency, float resonance);

    // One host-rate sample of the rotary stage: the mono wet sample and the smoothed field value
    // in, the saturated left/right pair out. Public so that the stage can be driven on its own.
    std::pair<float, float> processRotary (float x, float field);

    // The engine's state, in the order it is built. It is public so that tests can read it and
    // arrange fixtures; while audio runs only the engine itself writes it.
    double sampleRate = 44100.0;
    int blockSize = 512;
    int latencySamples = 0;
    int rotaryBaseDelay = 30;
    juce::dsp::Oversampling<float> oversampling;
    juce::dsp::StateVariableTPTFilter<float> inputHighPass;
    juce::dsp::StateVariableTPTFilter<float> coilLowPass;
    juce::dsp::StateVariableTPTFilter<float> coilHighPass;
    juce::dsp::StateVariableTPTFilter<float> crossoverLowPass;
    CoilCircuit coil;
    std::uint32_t noiseState = 22222;
    float sparkActivity = 0.0f;
    ResonatorBank resonators;
    Rotor trebleRotor;
    Rotor bassRotor;
    RingDelay trebleDelay;
    RingDelay bassDelay;
    double syncFrequency = 1.0;
    juce::AudioBuffer<float> monoBuffer;
    std::vector<float> dryDelayLeft;
    std::vector<float> dryDelayRight;
    std::vector<float> delayedDry[2];
    std::vector<float> arcBuffer;
    std::vector<float> fieldBuffer;
    std::vector<float> frequencyBuffer;
    std::vector<float> resonanceBuffer;
    std::vector<float> mixBuffer;
    int dryWritePos = 0;
    juce::SmoothedValue<float> fieldSmoother;
    juce::SmoothedValue<float> arcSmoother;
    juce::SmoothedValue<float> frequencySmoother;
    juce::SmoothedValue<float> resonanceSmoother;
    juce::SmoothedValue<float> mixSmoother;
    float parameterValues[7] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 1.0f };
    bool firstBlock = true;

private:
    // What syncFrequency was last computed from; it is recomputed only when one of them changes.
    double syncSourceFrequency = 0.0;
    const ModeSettings* syncSourceMode = nullptr;

    const ModeSettings& currentMode() const;

    // Longest run of samples the rotary stage is taken through at a time.
    static constexpr int rotaryTile = 64;

    // processRotary over a run of at most rotaryTile samples, up to its saturation: the two
    // pickups' sums, scaled to drive the saturation, into left and right.
    void rotaryPickups (const float* x, const float* field, float* left, float* right, int numSamples);
    std::array<juce::SmoothedValue<float>*, 5> smoothersBySlot();

    // The three passes over at most blockSize samples; channels[1] is null for a mono buffer.
    void processChunk (const std::array<float*, 2>& channels, int numChannels, int numSamples);

    JUCE_DECLARE_NON_COPYABLE (VornhaleDSP)
};
