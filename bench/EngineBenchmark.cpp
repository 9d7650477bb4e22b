#include "products/vornhale/VornhaleDSP.h"

#include <benchmark/benchmark.h>

#include <cmath>

// How many times faster than real time the engine runs on one core, per mode, rate and block
// size, with stereo guitar-like input, either with every control still or with the controls
// swept the way automation moves them. The ratio is taken over the benchmark thread's CPU time,
// so that other work on a shared machine does not count against the engine.
namespace
{
constexpr double secondsPerIteration = 1.0;

// A plucked, decaying note with some harmonics: enough level to fire the gap regularly.
float guitarSample (double time)
{
    const double pluckPeriod = 0.5;
    const double sinceAttack = std::fmod (time, pluckPeriod);
    const double envelope = std::exp (-6.0 * sinceAttack);
    const double twoPiT = juce::MathConstants<double>::twoPi * time;
    return (float) (0.8 * envelope
                    * (std::sin (110.0 * twoPiT) + 0.4 * std::sin (220.0 * twoPiT) + 0.2 * std::sin (330.0 * twoPiT)));
}

void runEngine (benchmark::State& benchState, int mode, double sampleRate, int blockSize, bool automated)
{
    const juce::ScopedNoDenormals noDenormals;

    VornhaleDSP engine;
    engine.setParameter (VornhaleParameter::arc, 0.6f);
    engine.setParameter (VornhaleParameter::mode, (float) mode);
    engine.prepare (sampleRate, blockSize);

    const int totalSamples = (int) (sampleRate * secondsPerIteration);
    juce::AudioBuffer<float> input (2, totalSamples);
    for (int i = 0; i < totalSamples; ++i)
    {
        const float x = guitarSample (i / sampleRate);
        input.setSample (0, i, x);
        input.setSample (1, i, 0.9f * x);
    }

    juce::AudioBuffer<float> block (2, blockSize);
    long long blocksRun = 0;

    for (auto _ : benchState)
    {
        for (int start = 0; start + blockSize <= totalSamples; start += blockSize)
        {
            if (automated)
            {
                // Five knobs swept by slow, out-of-step triangles, as a user's automation would.
                const double t = (double) (blocksRun * blockSize) / sampleRate;
                for (int knob = 0; knob < VornhaleParameter::knobCount; ++knob)
                {
                    const double cycle = std::fmod (t / (1.3 + 0.7 * knob), 1.0);
                    engine.setParameter (knob, (float) (cycle < 0.5 ? 2.0 * cycle : 2.0 - 2.0 * cycle));
                }
            }

            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, input, c, start, blockSize);

            engine.process (block);
            ++blocksRun;
        }
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const double audioSeconds = (double) (blocksRun * blockSize) / sampleRate;
    benchState.counters["x realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

void registerAll()
{
    const char* modeNames[] = { "Coil", "Tower", "Wardenclyffe" };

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
