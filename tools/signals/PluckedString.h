#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace pedal
{
// One plucked note: when it starts, its pitch, how long the fretting hand holds it before the
// string is damped, how hard it is picked (0..1) and how long it rings while held (T60).
struct PluckedNote
{
    double startSeconds;
    double frequency;
    double holdSeconds;
    float velocity;
    double ringSeconds;
};

// Karplus-Strong string: a noise burst circulating in a delay line one period long, a two-point
// average as the loss of the string's higher modes, and a first-order all-pass for the fraction of
// a sample the period needs to be in tune.
class PluckedString
{
public:
    // pickFraction: where along the string it is picked, which notches the modes with a node there.
    PluckedString (const PluckedNote& note, double sampleRate, juce::Random& random, double pickFraction = 0.2);

    float next (bool held);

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

// Adds each note of a phrase, plucked and damped in turn, to the samples.
void pluckPhrase (const std::vector<PluckedNote>& notes, float* samples, int numSamples, double sampleRate,
                  juce::Random& random, double pickFraction = 0.2);
} // namespace pedal
