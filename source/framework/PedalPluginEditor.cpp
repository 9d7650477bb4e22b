/*
 * Hands the processor to JUCE's generic editor, which builds the controls.
 */
#include "PedalPluginEditor.h"

#include "PedalPluginProcessor.h"

PedalPluginEditor::PedalPluginEditor (PedalPluginProcessor& processor)
    : juce::GenericAudioProcessorEditor (processor)
{
}
