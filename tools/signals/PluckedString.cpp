/*
 * Renders plucked notes by circulating a noise burst through a delay line. The constructor tunes
 * the loop and fills the line, then each next() call outputs one sample and writes its filtered,
 * damped successor back. Notes draw from one shared random generator in turn, so reordering them
 * changes their bursts.
 */
#include "PluckedString.h"

#include <algorithm>
#include <cmath>

namespace pedal
{
namespace
{
constexpr double muteSeconds = 0.06;
} // namespace

PluckedString::PluckedString (const PluckedNote& note, double sampleRate, juce::Random& random, double pickFraction)
{
    const auto period = sampleRate / note.frequency;
    // The averaging in next() delays by half a sample, hence the 0.5. The extra 0.1 keeps fraction
    // between 0.1 and 1.1: a period of 100.55 gives delay 99 and fraction 1.05.
    const auto integerDelay = (int) std::floor (period - 0.5 - 0.1);
    const auto fraction = period - 0.5 - integerDelay;
    allPassCoefficient = (float) ((1.0 - fraction) / (1.0 + fraction));
    // Applied once per period: 110 Hz ringing 2 s makes 220 passes, which together reach 0.001, or
    // -60 dB.
    heldLoopGain = (float) std::pow (10.0, -3.0 / (note.frequency * note.ringSeconds));
    mutedLoopGain = (float) std::pow (10.0, -3.0 / (note.frequency * muteSeconds));

    // A pick is a short, slightly dull burst.
    line.resize ((std::size_t) integerDelay);
    const auto pickPosition = std::max (1, (int) (integerDelay * pickFraction));
    std::vector<float> burst (line.size());
    float smoothed = 0.0f;

    for (auto& sample : burst)
    {
        smoothed += 0.6f * (random.nextFloat() * 2.0f - 1.0f - smoothed);
        sample = smoothed * note.velocity;
    }

    // Reads from burst, not line, so the subtracted copy is not itself subtracted again.
    for (std::size_t i = 0; i < line.size(); ++i)
        line[i] = burst[i] - (i >= (std::size_t) pickPosition ? burst[i - (std::size_t) pickPosition] : 0.0f);
}

float PluckedString::next (bool held)
{
    const auto current = line[position];
    const auto averaged = 0.5f * (current + previous);
    previous = current;

    const auto tuned = allPassCoefficient * averaged + allPassInput - allPassCoefficient * allPassOutput;
    allPassInput = averaged;
    allPassOutput = tuned;

    line[position] = tuned * (held ? heldLoopGain : mutedLoopGain);
    position = (position + 1) % line.size();
    return current;
}

void pluckPhrase (const std::vector<PluckedNote>& notes, float* samples, int numSamples, double sampleRate,
                  juce::Random& random, double pickFraction)
{
    for (const auto& note : notes)
    {
        PluckedString string (note, sampleRate, random, pickFraction);
        const auto start = (int) std::lround (note.startSeconds * sampleRate);
        const auto release = start + (int) std::lround (note.holdSeconds * sampleRate);

        // Runs past release so the damped tail fades out instead of clicking off.
        for (int i = start; i < numSamples; ++i)
            samples[i] += string.next (i < release);
    }
}
} // namespace pedal
