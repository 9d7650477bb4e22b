#include "EngineWorkload.h"
#include "products/vornhale/engine/VornhaleDSP.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

using namespace vornhale;

// How many times faster than real time the engine runs on one core, per mode, rate and block
// size, with stereo guitar-like input, either with every control still or with the controls
// swept the way automation moves them. The ratio is taken over the benchmark thread's CPU time,
// so that other work on a shared machine does not count against the engine.
//
// Beside each case runs the floor: JUCE's 4x polyphase IIR oversampler around a bare tanh, the
// least any 4x-oversampled nonlinear effect does. The machine's speed moves from run to run;
// the engine's ratio to the floor measured in the same minute moves far less.
namespace
{
constexpr double secondsPerIteration = 1.0;
constexpr double floorMeasuringSeconds = 0.3;

juce::AudioBuffer<float> stereoGuitar (double sampleRate)
{
    const int totalSamples = (int) (sampleRate * secondsPerIteration);
    juce::AudioBuffer<float> input (2, totalSamples);
    for (int i = 0; i < totalSamples; ++i)
    {
        const float x = benchmarkGuitarSample (i / sampleRate);
        input.setSample (0, i, x);
        input.setSample (1, i, benchmarkRightChannelLevel * x);
    }
    return input;
}

// The floor effect: stereo, oversampled 4x by two polyphase IIR half-band stages, std::tanh on
// every oversampled sample.
class OversampledTanh
{
public:
    explicit OversampledTanh (int blockSize)
    {
        oversampling.initProcessing ((std::size_t) blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        auto upsampled = oversampling.processSamplesUp (block);

        for (std::size_t channel = 0; channel < upsampled.getNumChannels(); ++channel)
        {
            float* samples = upsampled.getChannelPointer (channel);
            for (std::size_t i = 0; i < upsampled.getNumSamples(); ++i)
                samples[i] = std::tanh (samples[i]);
        }

        oversampling.processSamplesDown (block);
    }

private:
    juce::dsp::Oversampling<float> oversampling { 2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false };
};

// Runs `process` over the input in blocks, as a host would; returns how many blocks it ran.
template <typename Process>
int runBlocks (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& block, Process&& process)
{
    const int blockSize = block.getNumSamples();
    int blocks = 0;
    for (int start = 0; start + blockSize <= input.getNumSamples(); start += blockSize, ++blocks)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, start, blockSize);
        process (block);
    }
    return blocks;
}

void reportRealTime (benchmark::State& benchState, double audioSeconds)
{
    benchState.counters["x realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

// The floor's speed in x real time on this process's CPU time, measured for a fraction of a
// second.
double measureFloor (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize)
{
    OversampledTanh floorEffect (blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    const auto process = [&floorEffect] (juce::AudioBuffer<float>& b) { floorEffect.process (b); };

    runBlocks (input, block, process); // warm-up
    const std::clock_t begin = std::clock();
    double audioSeconds = 0.0;
    double cpuSeconds = 0.0;
    while (cpuSeconds < floorMeasuringSeconds)
    {
        audioSeconds += runBlocks (input, block, process) * blockSize / sampleRate;
        cpuSeconds = (double) (std::clock() - begin) / CLOCKS_PER_SEC;
    }
    benchmark::DoNotOptimize (block.getReadPointer (0));
    return audioSeconds / cpuSeconds;
}

void runFloor (benchmark::State& benchState, double sampleRate, int blockSize)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto input = stereoGuitar (sampleRate);
    OversampledTanh floorEffect (blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    double audioSeconds = 0.0;

    for (auto _ : benchState)
    {
        audioSeconds += runBlocks (input, block, [&] (juce::AudioBuffer<float>& b) { floorEffect.process (b); }) * blockSize / sampleRate;
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportRealTime (benchState, audioSeconds);
}

void runEngine (benchmark::State& benchState, int mode, double sampleRate, int blockSize, bool automated)
{
    const juce::ScopedNoDenormals noDenormals;

    VornhaleDSP engine;
    engine.setParameter (VornhaleParameter::arc, 0.6f);
    engine.setParameter (VornhaleParameter::mode, (float) mode);
    engine.prepare (sampleRate, blockSize);

    const auto input = stereoGuitar (sampleRate);
    juce::AudioBuffer<float> block (2, blockSize);
    const double floorRate = measureFloor (input, sampleRate, blockSize);
    long long blocksRun = 0;

    for (auto _ : benchState)
    {
        runBlocks (input, block, [&] (juce::AudioBuffer<float>& b) {
            if (automated)
            {
                const double t = (double) (blocksRun * blockSize) / sampleRate;
                for (int knob = 0; knob < VornhaleParameter::knobCount; ++knob)
                    engine.setParameter (knob, benchmarkAutomatedKnob (knob, t));
            }

            engine.process (b);
            ++blocksRun;
        });
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const double audioSeconds = (double) (blocksRun * blockSize) / sampleRate;
    reportRealTime (benchState, audioSeconds);
    benchState.counters["floor x realtime"] = floorRate;
    // A rate divided by the floor's rate: the engine's speed as a fraction of the floor's.
    benchState.counters["of floor"] = benchmark::Counter (audioSeconds / floorRate, benchmark::Counter::kIsRate);
}

void registerAll()
{
    const char* modeNames[] = { "Coil", "Tower", "Wardenclyffe" };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int blockSize : { 64, 512 })
        {
            const auto name = "Floor/" + juce::String ((int) rate) + "Hz/block" + juce::String (blockSize);
            benchmark::RegisterBenchmark (name.toRawUTF8(), [=] (benchmark::State& s) { runFloor (s, rate, blockSize); })
                ->Unit (benchmark::kMillisecond);
        }

    for (bool automated : { true, false })
        for (int mode = 0; mode < 3; ++mode)
            for (double rate : { 44100.0, 48000.0, 96000.0 })
                for (int blockSize : { 64, 512 })
                {
                    const auto name = juce::String (modeNames[mode]) + "/" + juce::String ((int) rate) + "Hz/block"
                                      + juce::String (blockSize) + (automated ? "/automated" : "/still");
                    benchmark::RegisterBenchmark (name.toRawUTF8(), [=] (benchmark::State& s) {
                        runEngine (s, mode, rate, blockSize, automated);
                    })->Unit (benchmark::kMillisecond);
                }
}
} // namespace

int main (int argc, char** argv)
{
    registerAll();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
