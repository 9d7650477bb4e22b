#pragma once

#include "CommandLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace pedal
{
struct RenderSummary
{
    juce::File output;
    juce::int64 lengthInSamples = 0; // written, the tail included
    juce::int64 tailInSamples = 0;
    double sampleRate = 0.0;
    int numChannels = 0;
    SampleFormat sampleFormat = SampleFormat::int24;
    float peak = 0.0f;
    double realTimeFactor = 0.0;
    int latencySamples = 0;
    bool latencyCompensated = false;
};

// The one-line report of a finished render.
juce::String describe (const RenderSummary& summary);

// Renders the input file through the plug-in into the output file, or throws RenderError and
// leaves every output path as it was.
RenderSummary render (const RenderOptions& options);

// Ctrl-C and termination requests stop a render at the next block, with its files cleaned up.
void installInterruptHandlers();
bool interruptWasRequested();

// Gives the plug-in the same layout in and out, mono or stereo, or throws RenderError (plugin).
void matchChannelLayout (juce::AudioPluginInstance& plugin, int numChannels);
} // namespace pedal
