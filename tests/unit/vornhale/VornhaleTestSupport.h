#pragma once

#include "products/vornhale/engine/VornhaleDSP.h"
#include "products/vornhale/VornhaleParameters.h"

#include <memory>

// Small helpers shared by the engine's tests.
namespace vornhale_test
{
using namespace VornhaleParameter;

// An engine prepared with the given controls already stored, as the processor would leave it.
inline std::unique_ptr<VornhaleDSP> makePreparedEngine (double sampleRate, int blockSize, int modeIndex,
                                                         float frequencyValue = 0.5f, float resonanceValue = 0.5f)
{
    auto engine = std::make_unique<VornhaleDSP>();
    engine->setParameter (mode, (float) modeIndex);
    engine->setParameter (frequency, frequencyValue);
    engine->setParameter (resonance, resonanceValue);
    engine->prepare (sampleRate, blockSize);
    return engine;
}

// The coil as updateCoil tunes it for a mode and controls, at rest.
inline CoilCircuit tunedCoil (int modeIndex, float frequencyValue = 0.5f, float resonanceValue = 0.5f,
                              double sampleRate = 44100.0)
{
    return makePreparedEngine (sampleRate, 512, modeIndex, frequencyValue, resonanceValue)->getCoil();
}
} // namespace vornhale_test
