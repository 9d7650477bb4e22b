#include "DemoPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr juce::int64 randomSeed = 0x566f726e68616c65; // fixed, so the phrase never changes
constexpr double phraseSeconds = 7.0;
constexpr float peakLevel = 0.5f; // -6 dBFS, a healthy pickup level into a pedal
constexpr double muteSeconds = 0.06;

struct Note
{
    double startSeconds;
    double frequency;
    double holdSeconds; // until the fretting hand lets go and the string is damped
    float velocity;
    double ringSeconds; // T60 while the string is held
};

// Karplus-Strong string: a noise burst circulating in a delay line one period long, a two-point
// average as the loss of the string's higher modes, and a first-order all-pass for the fraction of
// a sample the period needs to be in tune.
class PluckedString
{
public:
    PluckedString (const Note& note, double sampleRate, juce::Random& random)
    {
        const auto period = sampleRate / note.frequency;
        const auto integerDelay = (int) std::floor (period - 0.5 - 0.1);
        const auto fraction = period - 0.5 - integerDelay;
        allPassCoefficient = (float) ((1.0 - fraction) / (1.0 + fraction));
        heldLoopGain = (float) std::pow (10.0, -3.0 / (note.frequency * note.ringSeconds));
        mutedLoopGain = (float) std::pow (10.0, -3.0 / (note.frequency * muteSeconds));

        // A pick is a short, slightly dull burst; plucking a fifth of the way along the string
        // notches the modes that have a node there.
        line.resize ((std::size_t) integerDelay);
        const auto pickPosition = std::max (1, integerDelay / 5);
        std::vector<float> burst (line.size());
        float smoothed = 0.0f;

        for (auto& sample : burst)
        {
            smoothed += 0.6f * (random.nextFloat() * 2.0f - 1.0f - smoothed);
            sample = smoothed * note.velocity;
        }

        for (std::size_t i = 0; i < line.size(); ++i)
            line[i] = burst[i] - (i >= (std::size_t) pickPosition ? burst[i - (std::size_t) pickPosition] : 0.0f);
    }

    float next (bool held)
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

private:
    std::vector<float> line;
    std::size_t position = 0;
    float previous = 0.0f;
    float allPassCoefficient = 0.0f;
    float allPassInput = 0.0f;
    float allPassOutput = 0.0f;
    float heldLoopGain = 0.0f;
    float mutedLoopGain = 0.0f;
};

const std::vector<Note>& phrase()
{
    // E minor pentatonic run, then the open E minor chord strummed downwards.
    static const std::vector<Note> notes {
        { 0.00, 164.81, 0.33, 0.9f, 2.0 }, { 0.35, 196.00, 0.33, 0.8f, 2.0 }, { 0.70, 220.00, 0.33, 0.85f, 2.0 },
        { 1.05, 246.94, 0.52, 0.9f, 2.2 }, { 1.60, 293.66, 0.33, 0.8f, 2.0 }, { 1.95, 329.63, 0.95, 1.0f, 2.4 },
        { 3.00, 82.41, 3.6, 1.0f, 4.0 },   { 3.012, 123.47, 3.6, 0.9f, 3.6 }, { 3.024, 164.81, 3.6, 0.85f, 3.4 },
        { 3.036, 196.00, 3.6, 0.8f, 3.2 }, { 3.048, 246.94, 3.6, 0.8f, 3.0 }, { 3.060, 329.63, 3.6, 0.75f, 2.8 },
    };
    return notes;
}

// A pickup into an amplifier input: no deep lows, a soft treble roll-off.
void colourLikeAPickup (float* samples, int numSamples, double sampleRate)
{
    const auto highPass = (float) std::exp (-juce::MathConstants<double>::twoPi * 70.0 / sampleRate);
    const auto lowPass = (float) std::exp (-juce::MathConstants<double>::twoPi * 4500.0 / sampleRate);
    float lastInput = 0.0f;
    float highPassed = 0.0f;
    float lowPassed = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        highPassed = highPass * (highPassed + samples[i] - lastInput);
        lastInput = samples[i];
        lowPassed = highPassed + lowPass * (lowPassed - highPassed);
        samples[i] = lowPassed;
    }
}
} // namespace

juce::AudioBuffer<float> synthesiseDemoPhrase (double sampleRate)
{
    const auto numSamples = (int) std::lround (phraseSeconds * sampleRate);
    juce::AudioBuffer<float> audio (1, numSamples);
    audio.clear();
    auto* samples = audio.getWritePointer (0);
    juce::Random random (randomSeed);

    for (const auto& note : phrase())
    {
        PluckedString string (note, sampleRate, random);
        const auto start = (int) std::lround (note.startSeconds * sampleRate);
        const auto release = start + (int) std::lround (note.holdSeconds * sampleRate);

        for (int i = start; i < numSamples; ++i)
            samples[i] += string.next (i < release);
    }

    colourLikeAPickup (samples, numSamples, sampleRate);

    // A short fade at the end keeps the last ring from stopping with a click.
    const auto fadeLength = (int) (0.05 * sampleRate);
    audio.applyGainRamp (numSamples - fadeLength, fadeLength, 1.0f, 0.0f);
    audio.applyGain (peakLevel / std::max (audio.getMagnitude (0, numSamples), 1.0e-9f));
    return audio;
}
