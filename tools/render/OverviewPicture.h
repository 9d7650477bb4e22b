#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace pedal
{
struct OverviewTrack
{
    juce::String title;
    juce::String caption;
    juce::AudioBuffer<float> audio;
    double sampleRate = 48000.0;
};

// One row per track: its waveform on the left and its spectrogram on the right, all on the same
// time axis and the same decibel scale, so that the rows compare at a glance.
juce::Image drawOverview (const juce::String& title, const std::vector<OverviewTrack>& tracks);

// Throws RenderError (output) when the picture cannot be written.
void writePng (const juce::File& target, const juce::Image& image);
} // namespace pedal
