#pragma once

#include "pedal/dsp/HalfBandOversampler.h"
#include "pedal/plugin/PedalDSP.h"
#include "CoilStage.h"
#include "DryWetMix.h"
#include "InputStage.h"
#include "KnobRamps.h"
#include "products/vornhale/model/ModeSettings.h"
#include "products/vornhale/model/ResonatorBank.h"
#include "RotaryStage.h"
#include "VoicingFilters.h"
#include "products/vornhale/VornhaleParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace vornhale
{
// The Vornhale effect: the input charges a simulated spark-gap coil at four times the host rate,
// the coil's voltages are saturated with spark crackle and voiced, Schumann resonators ring in the
// Wardenclyffe mode, and a two-rotor Doppler stage makes a moving stereo pair that is mixed with
// the latency-aligned dry signal. This class wires the stages together.
class VornhaleDSP : public pedal::PedalDSP
{
public:
    VornhaleDSP();

    void prepare (double newSampleRate, int maxBlockSize) override;
    void setParameter (int index, float value) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    int getLatencySamples() const override;
    void reset() override;

    // The longest tail over the modes (tailSecondsInMode), whatever the knobs.
    double getTailSeconds() const override;

private:
    const ModeSettings& currentMode() const;

    // The signal chain over at most blockSize samples from start.
    void processChunk (juce::AudioBuffer<float>& buffer, int numChannels, int start, int numSamples);

    double sampleRate = 44100.0;
    int blockSize = 512;
    KnobRamps knobs;
    InputStage input;
    pedal::HalfBandOversampler oversampling;
    CoilStage coil;
    VoicingFilters voicing;
    ResonatorBank resonators;
    RotaryStage rotary;
    DryWetMix dryWet;

    std::vector<float> mono;
    // The rotary stage's stereo output, a tile at a time on its way to the mix.
    static constexpr int wetTile = 64;
    juce::AudioBuffer<float> wet;
    float parameterValues[VornhaleParameter::count] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 1.0f };

    JUCE_DECLARE_NON_COPYABLE (VornhaleDSP)
};
} // namespace vornhale
