/*
 * Declares the pedal editor as JUCE's generic parameter editor, adding only a constructor.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PedalPluginProcessor;

class PedalPluginEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit PedalPluginEditor (PedalPluginProcessor&);
};
