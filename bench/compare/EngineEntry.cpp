// One engine's entry points for the comparison program. compare-engines compiles this file once per
// engine, against that engine's tree, with the engine's namespaces renamed so that two engines
// link into one program, and ENGINE_ENTRY naming the functions (baseline_..., candidate_...).
#if __has_include("products/vornhale/engine/VornhaleDSP.h")
    #include "products/vornhale/engine/VornhaleDSP.h"
using namespace vornhale;
#else
    // The engine as it was before it was split into stages and given a namespace.
    #include "products/vornhale/VornhaleDSP.h"
#endif

#include <juce_audio_basics/juce_audio_basics.h>

#define ENGINE_JOIN2(a, b) a##_##b
#define ENGINE_JOIN(a, b) ENGINE_JOIN2 (a, b)
#define ENGINE_FUNCTION(name) ENGINE_JOIN (ENGINE_ENTRY, name)

extern "C" void* ENGINE_FUNCTION (create) (int modeIndex, double sampleRate, int blockSize)
{
    auto* engine = new VornhaleDSP();
    engine->setParameter (VornhaleParameter::arc, 0.6f);
    engine->setParameter (VornhaleParameter::mode, (float) modeIndex);
    engine->prepare (sampleRate, blockSize);
    return engine;
}

extern "C" void ENGINE_FUNCTION (destroy) (void* engine)
{
    delete static_cast<VornhaleDSP*> (engine);
}

extern "C" int ENGINE_FUNCTION (knobCount)()
{
    return VornhaleParameter::knobCount;
}

extern "C" void ENGINE_FUNCTION (setKnob) (void* engine, int knob, float value)
{
    static_cast<VornhaleDSP*> (engine)->setParameter (knob, value);
}

extern "C" void ENGINE_FUNCTION (process) (void* engine, float* const* channels, int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (channels, numChannels, numSamples);
    static_cast<VornhaleDSP*> (engine)->process (buffer);
}
