#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace pedal
{
// A dry bass line made by plucked-string synthesis: eighth notes around E and A, 7 seconds, mono,
// peaking at -6 dBFS; the same samples on every run and every machine.
juce::AudioBuffer<float> synthesiseBassPhrase (double sampleRate);
} // namespace pedal
