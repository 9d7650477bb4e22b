#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace pedal
{
// A dry, guitar-like phrase made by plucked-string synthesis: a run of single notes, then a
// strummed E minor chord left to ring. Mono; the same samples on every run and every machine.
juce::AudioBuffer<float> synthesiseDemoPhrase (double sampleRate);
} // namespace pedal
