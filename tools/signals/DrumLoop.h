#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace pedal
{
// A dry drum loop, synthesised: kick, snare and closed hi-hat in a rock beat at 100 BPM, 7
// seconds, mono, peaking at -6 dBFS; the same samples on every run and every machine.
juce::AudioBuffer<float> synthesiseDrumLoop (double sampleRate);
} // namespace pedal
