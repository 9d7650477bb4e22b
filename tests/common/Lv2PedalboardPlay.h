#pragma once

#include "TestSignals.h"

#include <utility>

// What the pedalboard-style host plays through the LV2 where its sound is compared: with the
// VST3's in the host tests, and with the amd64 build's by the arm64 check.
namespace lv2_pedalboard
{
constexpr double rate = 48000.0;

inline juce::AudioBuffer<float> testSignal (int numSamples)
{
    return makeTestSignal (2, numSamples, rate,
                           { .frequency = 0.02 * rate / juce::MathConstants<double>::twoPi, .decayPerSecond = rate / 20000.0,
                             .toneLevel = 0.5, .noiseLevel = 0.025f, .seed = 34 });
}

// The settings, as port values by symbol, that the comparisons play.
inline constexpr std::pair<const char*, float> settings[] { { "field", 0.8f }, { "arc", 0.65f }, { "frequency", 0.3f },
                                                            { "resonance", 0.7f }, { "mix", 0.9f }, { "mode", 1.0f } };

// The block lengths the comparisons play in.
inline constexpr int blockSizes[] { 64, 128, 256 };
}
