#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The bus layouts the pedal takes: one main bus each way, with the same channels in as out.
inline juce::AudioProcessor::BusesLayout sameLayoutInAndOut (const juce::AudioChannelSet& channels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    return layout;
}

// Mono for one channel, stereo for two.
inline juce::AudioProcessor::BusesLayout sameLayoutInAndOut (int numChannels)
{
    return sameLayoutInAndOut (juce::AudioChannelSet::canonicalChannelSet (numChannels));
}
