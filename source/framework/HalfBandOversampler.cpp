#include "HalfBandOversampler.h"
#include "Sse2.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace
{
// Two floats computed lane by lane: in the low two lanes of an SSE register where there is one,
// as two scalars elsewhere. Each lane rounds exactly as the scalar expression would.
class FloatPair
{
public:
    FloatPair() noexcept = default;

    static FloatPair of (float low, float high) noexcept
    {
#if PEDAL_HAS_SSE2
        return FloatPair (_mm_setr_ps (low, high, 0.0f, 0.0f));
#else
        return FloatPair (low, high);
#endif
    }

    static FloatPair broadcast (float value) noexcept { return of (value, value); }

    // The two floats at source[0] (low) and source[1] (high).
    static FloatPair load (const float* source) noexcept
    {
#if PEDAL_HAS_SSE2
        return FloatPair (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (source))));
#else
        return FloatPair (source[0], source[1]);
#endif
    }

    void store (float* destination) const noexcept
    {
#if PEDAL_HAS_SSE2
        _mm_store_sd (reinterpret_cast<double*> (destination), _mm_castps_pd (lanes));
#else
        destination[0] = lowLane;
        destination[1] = highLane;
#endif
    }

    float low() const noexcept
    {
#if PEDAL_HAS_SSE2
        return _mm_cvtss_f32 (lanes);
#else
        return lowLane;
#endif
    }

    float high() const noexcept
    {
#if PEDAL_HAS_SSE2
        return _mm_cvtss_f32 (_mm_shuffle_ps (lanes, lanes, _MM_SHUFFLE (1, 1, 1, 1)));
#else
        return highLane;
#endif
    }

    friend FloatPair operator+ (FloatPair a, FloatPair b) noexcept
    {
#if PEDAL_HAS_SSE2
        return FloatPair (_mm_add_ps (a.lanes, b.lanes));
#else
        return FloatPair (a.lowLane + b.lowLane, a.highLane + b.highLane);
#endif
    }

    friend FloatPair operator- (FloatPair a, FloatPair b) noexcept
    {
#if PEDAL_HAS_SSE2
        return FloatPair (_mm_sub_ps (a.lanes, b.lanes));
#else
        return FloatPair (a.lowLane - b.lowLane, a.highLane - b.highLane);
#endif
    }

    friend FloatPair operator* (FloatPair a, FloatPair b) noexcept
    {
#if PEDAL_HAS_SSE2
        return FloatPair (_mm_mul_ps (a.lanes, b.lanes));
#else
        return FloatPair (a.lowLane * b.lowLane, a.highLane * b.highLane);
#endif
    }

private:
#if PEDAL_HAS_SSE2
    explicit FloatPair (__m128 values) noexcept : lanes (values) {}

    __m128 lanes;
#else
    FloatPair (float low, float high) noexcept : lowLane (low), highLane (high) {}

    float lowLane, highLane;
#endif
};

// One first-order allpass section of a polyphase branch, as JUCE runs it: y = a·x + s, then
// s = x − a·y.
template <typename Value>
Value allpass (Value x, Value alpha, Value& state) noexcept
{
    const Value y = alpha * x + state;
    state = x - alpha * y;
    return y;
}
} // namespace

// The two allpass chains of one half-band filter. The direct chain may be one or more sections
// longer than the delayed one (JUCE's design gives it the odd section); the sections both chains
// have run paired, the direct chain's last ones alone.
class AllpassChains
{
public:
    AllpassChains() = default;

    // The filter JUCE designs for a transition width and stopband attenuation. The delayed path's
    // first element is the pure delay that the polyphase structure implies; the stage supplies it.
    AllpassChains (float normalisedTransitionWidth, float stopbandAmplitudedB)
    {
        const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (normalisedTransitionWidth,
                                                                                                              stopbandAmplitudedB);
        std::vector<float> direct, delayed;
        for (int i = 0; i < structure.directPath.size(); ++i)
            direct.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
        for (int i = 1; i < structure.delayedPath.size(); ++i)
            delayed.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

        jassert (direct.size() >= delayed.size());
        for (std::size_t i = 0; i < delayed.size(); ++i)
            pairedAlphas.push_back (FloatPair::of (direct[i], delayed[i]));
        directOnlyAlphas.assign (direct.begin() + (std::ptrdiff_t) delayed.size(), direct.end());

        pairedStates.resize (pairedAlphas.size());
        directOnlyStates.resize (directOnlyAlphas.size());
        reset();
    }

    void reset()
    {
        std::fill (pairedStates.begin(), pairedStates.end(), FloatPair::broadcast (0.0f));
        std::fill (directOnlyStates.begin(), directOnlyStates.end(), 0.0f);
    }

    // One sample through both chains: the direct chain's input and output in the low lane, the
    // delayed chain's in the high lane.
    FloatPair run (FloatPair x) noexcept
    {
        for (std::size_t i = 0; i < pairedAlphas.size(); ++i)
            x = allpass (x, pairedAlphas[i], pairedStates[i]);

        if (directOnlyAlphas.empty())
            return x;

        float direct = x.low();
        for (std::size_t i = 0; i < directOnlyAlphas.size(); ++i)
            direct = allpass (direct, directOnlyAlphas[i], directOnlyStates[i]);
        return FloatPair::of (direct, x.high());
    }

    // JUCE flushes the states' tiny values to zero after each block, against denormals.
    void snapStatesToZero() noexcept
    {
        for (auto& state : pairedStates)
        {
            float lanes[2];
            state.store (lanes);
            juce::dsp::util::snapToZero (lanes[0]);
            juce::dsp::util::snapToZero (lanes[1]);
            state = FloatPair::load (lanes);
        }
        for (auto& state : directOnlyStates)
            juce::dsp::util::snapToZero (state);
    }

private:
    std::vector<FloatPair> pairedAlphas, pairedStates;
    std::vector<float> directOnlyAlphas, directOnlyStates;
};

// One 2x stage: its filter up, its filter down, and the buffer of its output at the doubled rate.
class HalfBandOversampler::Stage
{
public:
    // JUCE's maximum-quality settings for the stage's place in the cascade: the first stage, next
    // to the base rate, has the narrowest transition; later ones may be gentler.
    explicit Stage (int index)
        : up ((index == 0 ? 0.5f : 1.0f) * 0.10f, -90.0f + 10.0f * (float) index),
          down ((index == 0 ? 0.5f : 1.0f) * 0.12f, -75.0f + 10.0f * (float) index)
    {
    }

    void prepare (int maxInputSamples) { buffer.assign ((std::size_t) maxInputSamples * 2, 0.0f); }

    void reset()
    {
        up.reset();
        down.reset();
        downDelay = 0.0f;
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    }

    float* upsampled() noexcept { return buffer.data(); }

    // Each input sample feeds both chains; the direct chain gives the even output sample, the
    // delayed chain the odd one.
    void processUp (const float* input, int numSamples) noexcept
    {
        float* const output = buffer.data();
        for (int i = 0; i < numSamples; ++i)
            up.run (FloatPair::broadcast (input[i])).store (output + 2 * i);
        up.snapStatesToZero();
    }

    // Each pair of buffer samples feeds the chains, the even one the direct chain and the odd one
    // the delayed chain, whose output joins the next output sample.
    void processDown (float* output, int numSamples) noexcept
    {
        const float* const input = buffer.data();
        float delay = downDelay;
        for (int i = 0; i < numSamples; ++i)
        {
            const FloatPair paths = down.run (FloatPair::load (input + 2 * i));
            output[i] = (delay + paths.low()) * 0.5f;
            delay = paths.high();
        }
        downDelay = delay;
        down.snapStatesToZero();
    }

private:
    AllpassChains up, down;
    float downDelay = 0.0f;
    std::vector<float> buffer;
};

HalfBandOversampler::HalfBandOversampler (int numStages) : factor (1 << numStages)
{
    for (int index = 0; index < numStages; ++index)
        stages.emplace_back (index);

    // JUCE's oversampler works its latency out from the same filters' phase response; it needs no
    // buffers for that, only construction.
    latency = juce::dsp::Oversampling<float> (1, (std::size_t) numStages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
                  .getLatencyInSamples();
}

HalfBandOversampler::~HalfBandOversampler() = default;

void HalfBandOversampler::prepare (int maxBlockSize)
{
    int inputSamples = maxBlockSize;
    for (auto& stage : stages)
    {
        stage.prepare (inputSamples);
        inputSamples *= 2;
    }
    reset();
}

void HalfBandOversampler::reset()
{
    for (auto& stage : stages)
        stage.reset();
}

float* HalfBandOversampler::processSamplesUp (const float* input, int numSamples)
{
    const float* stageInput = input;
    for (auto& stage : stages)
    {
        stage.processUp (stageInput, numSamples);
        stageInput = stage.upsampled();
        numSamples *= 2;
    }
    return stages.back().upsampled();
}

void HalfBandOversampler::processSamplesDown (float* output, int numSamples)
{
    // Each stage takes its own buffer down into the previous stage's, the first into the output.
    for (std::size_t index = stages.size() - 1; index > 0; --index)
        stages[index].processDown (stages[index - 1].upsampled(), numSamples << index);
    stages.front().processDown (output, numSamples);
}
