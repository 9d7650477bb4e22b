// Two builds of the engine in one process, on one core, taking turns: each round runs the same
// stretch of audio through both, in alternating order, and times each on the thread's CPU time.
// Whatever else the machine is doing slows both alike within a round, so the ratio of their times
// holds still where the speeds of two programs run one after the other move by several percent.
// The two must give the same samples, bit for bit: the whole of the first stretch and the last
// block of every round are compared.
//
// Usage: vornhale-engine-comparison MODE RATE BLOCK automated|still [ROUNDS [SECONDS]]
// (MODE 0 to 2; compare-engines builds and runs it).
#include "../EngineWorkload.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
    #include <xmmintrin.h>
#endif

extern "C"
{
void* baseline_create (int, double, int);
void baseline_destroy (void*);
int baseline_knobCount();
void baseline_setKnob (void*, int, float);
void baseline_process (void*, float* const*, int, int);
void* candidate_create (int, double, int);
void candidate_destroy (void*);
int candidate_knobCount();
void candidate_setKnob (void*, int, float);
void candidate_process (void*, float* const*, int, int);
}

namespace
{
struct Engine
{
    void* (*create) (int, double, int);
    void (*destroy) (void*);
    int (*knobCount)();
    void (*setKnob) (void*, int, float);
    void (*process) (void*, float* const*, int, int);
    void* instance = nullptr;
    long long blocksRun = 0;
};

// The engine benchmark's input.
std::vector<float> pluckedNote (double sampleRate, int numSamples)
{
    std::vector<float> note ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        note[(size_t) i] = vornhale::benchmarkGuitarSample (i / sampleRate);
    return note;
}

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
}

// Runs the stretch through the engine in blocks, the knobs swept as the engine benchmark sweeps
// them when automated; appends the output to `kept` when given. Returns the last block, both
// channels.
std::vector<float> runStretch (Engine& engine, const std::vector<float>& note, double sampleRate, int blockSize, bool automated,
                               std::vector<float>* kept)
{
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    float* const channels[2] = { left.data(), right.data() };

    for (size_t start = 0; start + (size_t) blockSize <= note.size(); start += (size_t) blockSize)
    {
        for (size_t i = 0; i < (size_t) blockSize; ++i)
        {
            left[i] = note[start + i];
            right[i] = vornhale::benchmarkRightChannelLevel * note[start + i];
        }

        if (automated)
        {
            const double t = (double) (engine.blocksRun * blockSize) / sampleRate;
            for (int knob = 0; knob < engine.knobCount(); ++knob)
                engine.setKnob (engine.instance, knob, vornhale::benchmarkAutomatedKnob (knob, t));
        }

        engine.process (engine.instance, channels, 2, blockSize);
        ++engine.blocksRun;

        if (kept != nullptr)
        {
            kept->insert (kept->end(), left.begin(), left.end());
            kept->insert (kept->end(), right.begin(), right.end());
        }
    }

    left.insert (left.end(), right.begin(), right.end());
    return left;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 5)
    {
        std::fprintf (stderr, "usage: %s MODE RATE BLOCK automated|still [ROUNDS [SECONDS]]\n", argv[0]);
        return 2;
    }

    const int modeIndex = std::atoi (argv[1]);
    const double sampleRate = std::atof (argv[2]);
    const int blockSize = std::atoi (argv[3]);
    const bool automated = std::string (argv[4]) == "automated";
    const int rounds = argc > 5 ? std::max (2, std::atoi (argv[5])) : 200;
    const double seconds = argc > 6 ? std::atof (argv[6]) : 0.25;
    if (blockSize < 1 || sampleRate * seconds < blockSize)
    {
        std::fprintf (stderr, "%s: a stretch of %g s holds no block of %d samples\n", argv[0], seconds, blockSize);
        return 2;
    }

#if defined(__SSE__) || defined(_M_X64)
    // Denormals flushed, as the processor has them.
    _mm_setcsr (_mm_getcsr() | 0x8040);
#endif

    Engine engines[2] = { { baseline_create, baseline_destroy, baseline_knobCount, baseline_setKnob, baseline_process },
                          { candidate_create, candidate_destroy, candidate_knobCount, candidate_setKnob, candidate_process } };
    for (auto& engine : engines)
        engine.instance = engine.create (modeIndex, sampleRate, blockSize);

    const auto note = pluckedNote (sampleRate, (int) (sampleRate * seconds));
    std::vector<float> outputs[2];
    for (int e = 0; e < 2; ++e)
        runStretch (engines[e], note, sampleRate, blockSize, automated, &outputs[e]);
    const auto same = [] (const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    };
    bool sameSamples = same (outputs[0], outputs[1]);

    double total[2] = { 0.0, 0.0 };
    std::vector<double> speedRatios;
    for (int round = 0; round < rounds; ++round)
    {
        double taken[2];
        std::vector<float> lastBlocks[2];
        for (int turn = 0; turn < 2; ++turn)
        {
            const int e = round % 2 == 0 ? turn : 1 - turn;
            const double begin = threadSeconds();
            lastBlocks[e] = runStretch (engines[e], note, sampleRate, blockSize, automated, nullptr);
            taken[e] = threadSeconds() - begin;
        }
        sameSamples = sameSamples && same (lastBlocks[0], lastBlocks[1]);
        total[0] += taken[0];
        total[1] += taken[1];
        speedRatios.push_back (taken[0] / taken[1]);
    }

    std::sort (speedRatios.begin(), speedRatios.end());
    const double audioSeconds = rounds * (double) (note.size() / (size_t) blockSize * (size_t) blockSize) / sampleRate;
    std::printf ("mode %d, %g Hz, block %d, %s: %s samples; baseline %.1fx, candidate %.1fx real time; "
                 "candidate's speed / baseline's: %.4f over all, rounds' median %.4f (quartiles %.4f to %.4f)\n",
                 modeIndex, sampleRate, blockSize, automated ? "automated" : "still", sameSamples ? "same" : "DIFFERENT",
                 audioSeconds / total[0], audioSeconds / total[1], total[0] / total[1], speedRatios[speedRatios.size() / 2],
                 speedRatios[speedRatios.size() / 4], speedRatios[3 * speedRatios.size() / 4]);

    for (auto& engine : engines)
        engine.destroy (engine.instance);
    return sameSamples ? 0 : 1;
}
