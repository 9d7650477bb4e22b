#include "HalfBandOversampler.h"
#include "pedal/dsp/simd/Lanes.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>

namespace pedal
{
namespace
{
// One first-order allpass section of a polyphase branch, as JUCE runs it: y = a·x + s, then
// s = x − a·y.
template <typename Value>
Value allpass (Value x, Value alpha, Value& state) noexcept
{
    const Value y = alpha * x + state;
    state = x - alpha * y;
    return y;
}

// A state that has decayed to within 1e-8 of zero becomes zero at the end of a block, as JUCE's
// Oversampling snaps its own. JUCE's snapToZero does so on Intel processors only and leaves the
// state as it is elsewhere; this one snaps on every processor, so that an ARM build's filters hold
// the same states as an x86 build's and the two give the same output.
void snapToZero (float& state) noexcept
{
    if (! (state < -1.0e-8f || state > 1.0e-8f))
        state = 0.0f;
}

// The two allpass chains of one half-band filter. JUCE's design gives the direct chain either as
// many sections as the delayed one or one more; the sections both chains have run paired, the
// direct chain's odd one alone.
class AllpassChains
{
public:
    // Enough for every filter JUCE designs at maximum quality for up to four stages.
    static constexpr int maxPairedSections = 6;

    AllpassChains() = default;

    // The filter JUCE designs for a transition width and stopband attenuation. The delayed path's
    // first element is the pure delay that the polyphase structure implies; the stage supplies it.
    AllpassChains (float normalisedTransitionWidth, float stopbandAmplitudedB)
    {
        const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (normalisedTransitionWidth,
                                                                                                              stopbandAmplitudedB);
        const auto direct = [&structure] (int i) { return structure.directPath.getObjectPointer (i)->coefficients[0]; };
        const auto delayed = [&structure] (int i) { return structure.delayedPath.getObjectPointer (i + 1)->coefficients[0]; };

        numPaired = structure.delayedPath.size() - 1;
        hasDirectOnlySection = structure.directPath.size() > numPaired;
        jassert (numPaired >= 1 && numPaired <= maxPairedSections && structure.directPath.size() - numPaired <= 1);

        for (int i = 0; i < numPaired; ++i)
            pairedAlphas[(std::size_t) i] = FloatPair::of (direct (i), delayed (i));
        if (hasDirectOnlySection)
            directOnlyAlpha = direct (numPaired);

        reset();
    }

    void reset()
    {
        pairedStates.fill (FloatPair::broadcast (0.0f));
        directOnlyState = 0.0f;
    }

    // Runs a block through both chains: feed (i) gives sample i's inputs, the direct chain's in
    // the low lane and the delayed chain's in the high lane, and take (i, outputs) receives its
    // outputs likewise. Then, as JUCE does after each block, flushes the states' tiny values to
    // zero against denormals.
    template <typename Feed, typename Take>
    void process (int numSamples, Feed&& feed, Take&& take) noexcept
    {
        switch (numPaired)
        {
            case 1: processWith<1> (numSamples, feed, take); break;
            case 2: processWith<2> (numSamples, feed, take); break;
            case 3: processWith<3> (numSamples, feed, take); break;
            case 4: processWith<4> (numSamples, feed, take); break;
            case 5: processWith<5> (numSamples, feed, take); break;
            case 6: processWith<6> (numSamples, feed, take); break;
            default: jassertfalse; break;
        }

        snapStatesToZero();
    }

private:
    template <int paired, typename Feed, typename Take>
    void processWith (int numSamples, Feed& feed, Take& take) noexcept
    {
        if (hasDirectOnlySection)
            run<paired, true> (numSamples, feed, take);
        else
            run<paired, false> (numSamples, feed, take);
    }

    // The block with the sections' count fixed, so that their states stay in registers from one
    // sample to the next.
    template <int paired, bool directOnly, typename Feed, typename Take>
    void run (int numSamples, Feed& feed, Take& take) noexcept
    {
        std::array<FloatPair, paired> alphas, states;
        std::copy_n (pairedAlphas.begin(), paired, alphas.begin());
        std::copy_n (pairedStates.begin(), paired, states.begin());
        float directState = directOnlyState;

        for (int i = 0; i < numSamples; ++i)
        {
            FloatPair x = feed (i);
            for (std::size_t section = 0; section < (std::size_t) paired; ++section)
                x = allpass (x, alphas[section], states[section]);

            if constexpr (directOnly)
                x = FloatPair::of (allpass (x.low(), directOnlyAlpha, directState), x.high());

            take (i, x);
        }

        std::copy_n (states.begin(), paired, pairedStates.begin());
        directOnlyState = directState;
    }

    void snapStatesToZero() noexcept
    {
        for (auto& state : pairedStates)
        {
            float lanes[2];
            state.store (lanes);
            snapToZero (lanes[0]);
            snapToZero (lanes[1]);
            state = FloatPair::load (lanes);
        }
        snapToZero (directOnlyState);
    }

    std::array<FloatPair, maxPairedSections> pairedAlphas {}, pairedStates {};
    int numPaired = 0;
    bool hasDirectOnlySection = false;
    float directOnlyAlpha = 0.0f, directOnlyState = 0.0f;
};
} // namespace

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
        up.process (
            numSamples,
            [input] (int i) { return FloatPair::broadcast (input[i]); },
            [output] (int i, FloatPair paths) { paths.store (output + 2 * i); });
    }

    // Each pair of buffer samples feeds the chains, the even one the direct chain and the odd one
    // the delayed chain, whose output joins the next output sample.
    void processDown (float* output, int numSamples) noexcept
    {
        const float* const input = buffer.data();
        float delay = downDelay;
        down.process (
            numSamples,
            [input] (int i) { return FloatPair::load (input + 2 * i); },
            [output, &delay] (int i, FloatPair paths) {
                output[i] = (delay + paths.low()) * 0.5f;
                delay = paths.high();
            });
        downDelay = delay;
    }

private:
    AllpassChains up, down;
    float downDelay = 0.0f;
    std::vector<float> buffer;
};

HalfBandOversampler::HalfBandOversampler (int numStages)
{
    for (int index = 0; index < numStages; ++index)
        stages.emplace_back (index);

    // JUCE's oversampler works its latency out from the same filters' phase response; it needs no
    // buffers for that, only construction.
    latency = juce::dsp::Oversampling<float> (1, (std::size_t) numStages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
                  .getLatencyInSamples();
}

HalfBandOversampler::~HalfBandOversampler() = default;

int HalfBandOversampler::getFactor() const noexcept
{
    return 1 << (int) stages.size();
}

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
} // namespace pedal
