#pragma once

#include "../../common/TestSignals.h"
#include "products/vornhale/engine/CoilStage.h"
#include "products/vornhale/model/CoilTuning.h"
#include "products/vornhale/engine/VornhaleDSP.h"
#include "products/vornhale/VornhaleParameters.h"

#include <memory>
#include <vector>

// Small helpers shared by the engine's tests.
namespace vornhale_test
{
using namespace vornhale::VornhaleParameter;

// An engine prepared with the given controls already stored, as the processor would leave it.
inline std::unique_ptr<vornhale::VornhaleDSP> makePreparedEngine (double sampleRate, int blockSize, int modeIndex,
                                                                   float frequencyValue = 0.5f, float resonanceValue = 0.5f)
{
    auto engine = std::make_unique<vornhale::VornhaleDSP>();
    engine->setParameter (mode, (float) modeIndex);
    engine->setParameter (frequency, frequencyValue);
    engine->setParameter (resonance, resonanceValue);
    engine->prepare (sampleRate, blockSize);
    return engine;
}

// The knobs' ramps for the next block, advanced in a loop of their own.
inline void advanceKnobs (vornhale::KnobRamps& knobs, int numSamples)
{
    vornhale::KnobRamps::Advancing advancing (knobs);
    for (int i = 0; i < numSamples; ++i)
        advancing (i);
}

// The coil's component values for a mode and controls.
inline vornhale::CoilTuning tuning (int modeIndex, float frequencyValue = 0.5f, float resonanceValue = 0.5f, double sampleRate = 44100.0)
{
    return vornhale::tuneCoil (vornhale::modeTable[(size_t) modeIndex], frequencyValue, resonanceValue, sampleRate);
}

// A coil stage prepared for a host rate and reset to rest at a mode's tuning.
inline vornhale::CoilStage resetCoilStage (int modeIndex, float frequencyValue = 0.5f, float resonanceValue = 0.5f,
                                           double sampleRate = 44100.0)
{
    vornhale::CoilStage stage;
    stage.prepare (sampleRate);
    stage.reset (tuning (modeIndex, frequencyValue, resonanceValue, sampleRate));
    return stage;
}

// The circuit as the coil stage holds it at rest after a reset.
inline vornhale::CoilCircuit tunedCoil (int modeIndex, float frequencyValue = 0.5f, float resonanceValue = 0.5f,
                                        double sampleRate = 44100.0)
{
    return resetCoilStage (modeIndex, frequencyValue, resonanceValue, sampleRate).circuit();
}

// Knob ramps held at one value per knob for a block: what the coil stage follows.
struct SteadyCoilControls
{
    std::vector<float> arc, frequency, resonance;

    SteadyCoilControls (int numSamples, float arcValue, float frequencyValue = 0.5f, float resonanceValue = 0.5f)
        : arc ((size_t) numSamples, arcValue), frequency ((size_t) numSamples, frequencyValue), resonance ((size_t) numSamples, resonanceValue)
    {
    }

    vornhale::CoilStage::Controls controls() const { return { .arc = arc.data(), .frequency = frequency.data(), .resonance = resonance.data() }; }
};
} // namespace vornhale_test
